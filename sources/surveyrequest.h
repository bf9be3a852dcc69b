#pragma once

#include "infolines.h"

#include <QLocale>
#include <QString>

// The survey requests of the "Surveys" page: the URLs of the SkyView, SDSS
// SkyServer, Pan-STARRS1 and hips2fits services, the file names taken from
// the Pan-STARRS1 file table, the picture's scale and its info lines.
// URLs are plain concatenation: every value goes in unchanged; the download
// reads the text as QUrl does, so a blank ("DSS2 Red") goes out as %20 and
// the text's own escapes unchanged. Hosts come from the settings.

// The picture a survey is asked for. FITS carries the service's own world
// coordinates with the pixels; only SkyView and hips2fits deliver it, and the
// other surveys are asked for their JPEG whatever this says.
enum class SurveyPictureFormat { Jpeg, Fits };

// What the page holds when "Get Image" is pressed.
struct SurveyRequest
{
    QString survey;          // ComboBox2 text, one of the SurveyTable texts
    QString dataSet;         // ComboBox3 text
    int dataSetPosition = 0; // ComboBox3 position (chooses the Pan-STARRS1 filters)
    QString fovText;         // ComboBox4 text, degrees
    double raHours = 0;      // NumberBox1
    double decDeg = 0;       // NumberBox2
    SurveyPictureFormat format = SurveyPictureFormat::Jpeg;
};

// True for the surveys whose service can deliver FITS (SkyView's and
// hips2fits's).
bool SurveyCanReturnFits(const QString &survey);

// The position as the services read it: degrees with three decimals and a
// point (5.575 h gives "83.625").
QString SurveyRaText(double raHours);
QString SurveyDecText(double decDeg);

// Arc-seconds per pixel of the 1800-pixel picture: F x 3600 / 1800.
double SurveyScale(const QString &fovText);

// Side of the Pan-STARRS1 cutout in 0.25" pixels: F x 3600 / 0.25, rounded.
qint64 Ps1CutoutSize(const QString &fovText);

// The Object line: the last search result's text when the position lies
// within 0.004 (h and deg, strictly) of it, otherwise "RA <h> Dec <deg>" with
// three decimals in `locale`.
QString SurveyObjectLine(double raHours, double decDeg, double foundRaHours, double foundDecDeg,
                         const QString &foundText, const QLocale &locale = QLocale());

// True for "Pan-STARRS1": the picture needs the file table first.
bool SurveyNeedsFileTable(const QString &survey);

// The Pan-STARRS1 file-table request (first of its two requests).
QString BuildPs1FileTableUrl(const SurveyRequest &request);

// The picture request. For Pan-STARRS1 this is the cutout, and
// `ps1FileParameters` is the result of ExtractPs1FileParameters; the other
// surveys ignore it. An unknown survey or data-set position raises KorvaneError.
QString BuildSurveyUrl(const SurveyRequest &request, const QString &ps1FileParameters = {});

// The colour parameters of the cutout, taken from the file-table reply:
// "&Red=<path>", or for position 5 ("Colors grz") "&Blue=..&Green=..&Red=..".
// A reply without the expected words gives whatever the clamped substring
// rules produce, never an error.
QString ExtractPs1FileParameters(const QString &reply, int dataSetPosition);

// Texts the HiPS identifier earns in the credits, one per key it contains.
QString HipsDataCredits(const QString &hipsId);

// The five info lines shown after a successful picture download.
InfoLines SurveyInfoLines(const SurveyRequest &request, const QString &objectLine);
