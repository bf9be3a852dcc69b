/*
 * Builds the Surveys page's request URLs, its info lines and the picture's scale from a
 * SurveyRequest. The survey text is looked up in the survey table, and the service found there
 * decides the URL form and the info lines. Pan-STARRS1 takes two steps: the reply to
 * BuildPs1FileTableUrl goes through ExtractPs1FileParameters, and BuildSurveyUrl appends that
 * result to the cutout URL. Positions go out as degrees with three decimals. An unknown survey or
 * Pan-STARRS1 data-set position raises KorvaneError.
 */
#include "surveyrequest.h"

#include "decimaltext.h"
#include "korvaneerror.h"
#include "numbertext.h"
#include "settings.h"
#include "surveytable.h"

#include <cmath>
#include <limits>

namespace {

// Text positions counted from 1, as the file-table rules are written:
// a failed search is 0; a substring from before 1 starts at 1, one of zero
// or negative length is empty, one past the end stops at the end.
qsizetype position(const QString &needle, const QString &text)
{
    // indexOf gives -1 on a miss, so adding 1 makes a miss 0 and a match at the first character 1;
    // "ab" in "xab" gives 2.
    return text.indexOf(needle) + 1;
}

QString substring(const QString &text, qsizetype start, qsizetype length)
{
    // substring("abc", 0, 2) starts at 1 and gives "ab"; a length past the end is cut by mid.
    if (start < 1)
        start = 1;
    if (length <= 0 || start > text.size())
        return {};
    return text.mid(start - 1, length);
}

// Everything after the first line feed; the whole text when there is none.
QString dropLine(const QString &text)
{
    // With no line feed the position is 0, so the start is 1 and the whole text returns; "a\nb"
    // gives position 2, start 3, "b". The int maximum as length reaches the end of any text.
    return substring(text, position("\n", text) + 1, std::numeric_limits<int>::max());
}

// From the character after "stack" and its separator up to the "s" of the
// first ".fits".
QString filePath(const QString &text)
{
    const qsizetype p = position("stack", text);
    const qsizetype q = position(".fits", text);
    // p + 6 skips the five letters of "stack" and one separator. The length q - p - 1 ends at q +
    // 4, the "s" of ".fits": "stack,a.fits" has p 1 and q 8, so start 7, length 6, giving
    // "a.fits". With no ".fits" the length is negative and the path is empty.
    return substring(text, p + 6, q - p - 1);
}

Survey surveyOf(const SurveyRequest &request)
{
    const auto survey = FindSurvey(request.survey);
    if (!survey)
        throw KorvaneError(QStringLiteral("Unknown survey \"%1\".").arg(request.survey));
    return *survey;
}

QString ps1Filters(int dataSetPosition)
{
    // The six entries pair with the Pan-STARRS1 data sets by position, "Mono g" to "g" and so on
    // up to "Colors grz" at 5.
    static const char *const filters[] = {"g", "r", "i", "z", "y", "grz"};
    if (dataSetPosition < 0 || dataSetPosition > 5)
        throw KorvaneError(QStringLiteral("Unknown Pan-STARRS1 data set %1.").arg(dataSetPosition));
    return QString::fromLatin1(filters[dataSetPosition]);
}

QString positionPieces(const SurveyRequest &request)
{
    // 5.575 h and 22.017 deg give "ra=83.625&dec=22.017".
    return "ra=" + SurveyRaText(request.raHours) + "&dec=" + SurveyDecText(request.decDeg);
}

} // namespace

QString SurveyRaText(double raHours)
{
    // Fifteen degrees to the hour: 5.575 h gives 83.625.
    return FormatFixedPoint(raHours * 15, 3);
}

QString SurveyDecText(double decDeg)
{
    return FormatFixedPoint(decDeg, 3);
}

double SurveyScale(const QString &fovText)
{
    // A 1-degree field gives 3600 / 1800 = 2 arc-seconds per pixel.
    return ParseDecimal(fovText) * 3600 / 1800;
}

qint64 Ps1CutoutSize(const QString &fovText)
{
    // A 1-degree field gives 14400 pixels; a result exactly halfway between two integers rounds to
    // the even one.
    return qint64(numbertext::roundHalfEven(ParseDecimal(fovText) * 3600 / 0.25));
}

QString SurveyObjectLine(double raHours, double decDeg, double foundRaHours, double foundDecDeg,
                         const QString &foundText, const QLocale &locale)
{
    // The boxes show three decimals: a move of 0.004 shown is a move of
    // 0.004, though its binary difference may fall a hair short of it.
    constexpr double Near = 0.004 - 1e-9;
    // With a found RA of 5.575, a box at 5.578 differs by 0.003 and keeps the found text; at 5.579
    // the difference is not below Near and the RA/Dec line is written.
    if (std::fabs(raHours - foundRaHours) < Near && std::fabs(decDeg - foundDecDeg) < Near)
        return foundText;
    return "RA " + numbertext::fixed(raHours, 3, locale) + " Dec " + numbertext::fixed(decDeg, 3, locale);
}

bool SurveyCanReturnFits(const QString &survey)
{
    const auto found = FindSurvey(survey);
    return found && (found->service == SurveyService::SkyView || found->service == SurveyService::Hips2Fits);
}

bool SurveyNeedsFileTable(const QString &survey)
{
    const auto found = FindSurvey(survey);
    return found && found->service == SurveyService::PanStarrs;
}

QString BuildPs1FileTableUrl(const SurveyRequest &request)
{
    return "https://" + settings().panStarrs + "/cgi-bin/ps1filenames.py?" + positionPieces(request)
         + "&sep=comma&filters=" + ps1Filters(request.dataSetPosition);
}

QString BuildSurveyUrl(const SurveyRequest &request, const QString &ps1FileParameters)
{
    const Settings &hosts = settings();
    // Only the SkyView and hips2fits branches read this.
    const bool fits = request.format == SurveyPictureFormat::Fits;
    switch (surveyOf(request).service) {
    case SurveyService::SkyView:
        // SkyView takes the position as one comma-separated pair and the field text unchanged, in
        // degrees.
        return "https://" + hosts.skyView + "/current/cgi/runquery.pl?Position=" + SurveyRaText(request.raHours)
             + "," + SurveyDecText(request.decDeg) + "&Survey=" + request.dataSet + "&Size=" + request.fovText
             + "&Pixels=1800,1800&Return=" + (fits ? "FITS" : "JPG");
    case SurveyService::SkyServer: {
        // The scale goes out with three decimals, 2 arc-seconds per pixel for a 1-degree field.
        QString url = "http://" + hosts.skyServer + "/dr16/SkyServerWS/ImgCutout/getjpeg?" + positionPieces(request)
                    + "&scale=" + FormatFixedPoint(SurveyScale(request.fovText), 3) + "&height=1800&width=1800";
        // The data set's first letter is the option: "G Grid" adds "&opt=G".
        if (request.dataSet != "SDSS Only")
            url += "&opt=" + request.dataSet.left(1);
        return url;
    }
    case SurveyService::PanStarrs:
        // Called only for its check, so an out-of-range position throws here as it does for the
        // file table.
        ps1Filters(request.dataSetPosition); // the same data sets as the file table
        // A 1-degree field asks for size=14400.
        return "https://" + hosts.panStarrs + "/cgi-bin/fitscut.cgi?" + positionPieces(request)
             + "&size=" + QString::number(Ps1CutoutSize(request.fovText)) + "&Output_Size=1800&format=jpg"
             + ps1FileParameters;
    case SurveyService::Hips2Fits:
        return "https://" + hosts.hips2Fits + "/hips-image-services/hips2fits?hips=" + request.dataSet
             + "&width=1800&height=1800&fov=" + request.fovText + "&projection=TAN&" + positionPieces(request)
             + "&format=" + (fits ? "fits" : "jpg");
    }
    // Reached only for a service value outside the four cases.
    return {};
}

QString ExtractPs1FileParameters(const QString &reply, int dataSetPosition)
{
    // The reply's first line is skipped before any path is read.
    QString table = dropLine(reply);
    // A mono data set names one file, sent as Red.
    if (dataSetPosition != 5)
        return "&Red=" + filePath(table);
    // For "Colors grz" three rows are read in turn, as Blue, Green and Red. Each dropLine moves on
    // one line, and filePath reads the first "stack" and ".fits" still left.
    QString result = "&Blue=" + filePath(table);
    table = dropLine(table);
    result += "&Green=" + filePath(table);
    table = dropLine(table);
    result += "&Red=" + filePath(table);
    return result;
}

QString HipsDataCredits(const QString &hipsId)
{
    static const std::pair<const char *, const char *> credits[] = {
        {"2MASS", "University of Massachusetts && IPAC/Caltech"},
        {"DESI-Legacy-Surveys/DR10", "DESI Imaging Legacy Surveys"},
        {"355/gaiadr3", "ESA/Gaia mission/DPAC"},
        {"DSS2", "STScI NASA"},
        {"GALEXGR6/AIS", "STScI NASA"},
        {"GALEXGR6_7", "STScI NASA"},
        {"/P/MAMA", "Observatoire de Paris"},
        {"NEOWISER", "University of Massachusetts && IPAC/Caltech"},
        {"PanSTARRS/DR1", "PS1 Science Consortium"},
        {"CTA-FRAM", "Institute of Physics, Czech Academy of Sciences"},
    };
    QString text;
    // Each key found adds its text, joined with no separator: "CDS/P/DSS2/red" contains "DSS2" and
    // gets "STScI NASA", and an identifier that matches no key adds nothing.
    for (const auto &[key, credit] : credits) {
        if (hipsId.contains(QLatin1String(key)))
            text += QLatin1String(credit);
    }
    return text;
}

InfoLines SurveyInfoLines(const SurveyRequest &request, const QString &objectLine)
{
    InfoLines lines;
    lines.object = objectLine;
    switch (surveyOf(request).service) {
    case SurveyService::SkyView:
        // The other SkyView survey, "Digitized Sky Survey", takes the else branch.
        if (request.survey == "Wide-field Infrared") {
            lines.author = "NASA";
            lines.equipment = "NASA Infrared Astronomy Space Telescope";
        } else {
            lines.author = "Space Telescope Science Institute";
            lines.equipment = "Palomar Observatory, Southern Sky Atlas, UK Schmidt Telescope";
        }
        lines.exposure = request.dataSet;
        lines.credits = "Credits to NASA Skyview\r\nInternet Visual telescope";
        break;
    case SurveyService::SkyServer:
        lines.author = "Sloan Digital Sky Survey (SDSS)";
        lines.equipment = "SDSS Telescope Apache Point Observatory";
        lines.credits = "Credits Skyserver\r\nSDSS";
        break;
    case SurveyService::PanStarrs:
        lines.author = "Institute for Astronomy, Univer. of Hawaii";
        lines.equipment = request.dataSet;
        lines.exposure = "PAN-STARRS1 Survey";
        lines.credits = settings().panStarrsDocs + "\r\ndue";
        break;
    case SurveyService::Hips2Fits:
        lines.author = "Survey Provided by Alasky HiPS";
        lines.equipment = request.survey;
        lines.exposure = request.dataSet;
        // The HiPS identifier's own credit follows the fixed first line.
        lines.credits = "CDS Aladin Sky Atlas, Unistra/CNRS\r\n" + HipsDataCredits(request.dataSet);
        break;
    }
    return lines;
}
