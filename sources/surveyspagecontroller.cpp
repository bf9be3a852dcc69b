/*
 * Drives the Surveys page. It builds the form on the given sheet, fills the survey and field
 * lists, and connects both buttons and the survey list. Button1Click reads the controls into a
 * SurveyRequest and first fetches the Pan-STARRS1 file table when the survey needs it. It then
 * builds the URL, info lines and scale, and hands the picture to the sink only after the fetch
 * succeeds. The search writes its result into the shared found object, and the Object line reads
 * from it.
 */
#include "surveyspagecontroller.h"

#include "download.h"
#include "sourcefetch.h"
#include "choicelist.h"
#include "guarded.h"
#include "numberbox.h"
#include "objectsearchbox.h"
#include "ownpicture.h"
#include "surveyrequest.h"
#include "surveytable.h"

#include <QAbstractItemView>

namespace {
// The service a survey's pictures come from, as a saved framing names it.
std::optional<PictureSource> surveyPictureSource(const QString &survey)
{
    // An unknown survey gives no source, so the shown picture carries no origin.
    const std::optional<Survey> found = FindSurvey(survey);
    if (!found)
        return std::nullopt;
    switch (found->service) {
    case SurveyService::SkyView:
        return PictureSource::SkyView;
    case SurveyService::SkyServer:
        return PictureSource::SkyServer;
    case SurveyService::PanStarrs:
        return PictureSource::PanStarrs;
    case SurveyService::Hips2Fits:
        return PictureSource::Hips2Fits;
    }
    return std::nullopt;
}
} // namespace

SurveysPageController::SurveysPageController(QWidget *sheet, PictureSink &sink, const ObjectTables &objects,
                                             FoundObjectData &foundObject, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_objects(objects)
    , m_foundObject(foundObject)
{
    // The form's controls exist only after setupUi, so it comes first.
    m_page.setupUi(sheet);
    // Three decimals, as the URLs carry; the boxes hold RA in hours (0 to 24) and Dec in degrees
    // (-90 to 90).
    m_page.NumberBox1->setDecimals(3);
    m_page.NumberBox1->setRange(0, 24);
    m_page.NumberBox1->setValue(5.575);
    m_page.NumberBox2->setDecimals(3);
    m_page.NumberBox2->setRange(-90, 90);
    m_page.NumberBox2->setValue(22.017);
    fillChoices(m_page.ComboBox2, SurveyChoices());
    fillChoices(m_page.ComboBox4, SurveyFovChoices());
    // The HiPS identifiers are long: the list drops down wider than the box.
    m_page.ComboBox3->view()->setMinimumWidth(290);

    connect(m_page.Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_page.Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Each new survey refills the data-set list and resets the FITS box.
    connect(m_page.ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
}

void SurveysPageController::FormCreate()
{
    // Fills the data sets of the survey selected at start.
    ComboBox2Change();
}

void SurveysPageController::ComboBox2Change()
{
    // An unknown survey text leaves the list as it is, but position 0 is still selected.
    if (const auto dataSets = ComboBox2ChangeItems(m_page.ComboBox2->currentText())) {
        m_page.ComboBox3->clear();
        m_page.ComboBox3->addItems(*dataSets);
    }
    m_page.ComboBox3->setCurrentIndex(0);
    // Only SkyView and hips2fits deliver FITS; the box keeps its check for
    // when one of them is chosen again.
    m_page.CheckBoxSurveysFits->setEnabled(SurveyCanReturnFits(m_page.ComboBox2->currentText()));
}

void SurveysPageController::Button2Click()
{
    // The result goes into the shared found object and into the RA and Dec boxes.
    searchObjectInto(m_objects, m_foundObject, m_page.ComboBox5, m_page.Edit1, m_page.NumberBox1, m_page.NumberBox2);
}

void SurveysPageController::takeSkyPosition(double raHours, double decDeg)
{
    m_page.NumberBox1->setValue(raHours);
    m_page.NumberBox2->setValue(decDeg);
}

void SurveysPageController::Button1Click()
{
    guarded([this] {
        SurveyRequest request;
        request.survey = m_page.ComboBox2->currentText();
        request.dataSet = m_page.ComboBox3->currentText();
        request.dataSetPosition = m_page.ComboBox3->currentIndex();
        request.fovText = m_page.ComboBox4->currentText();
        request.raHours = m_page.NumberBox1->value();
        request.decDeg = m_page.NumberBox2->value();
        // Both checks are needed because a disabled FITS box keeps its check.
        if (m_page.CheckBoxSurveysFits->isChecked() && SurveyCanReturnFits(request.survey))
            request.format = SurveyPictureFormat::Fits;

        // Computed from the found object as it stands before any download.
        const QString objectLine = SurveyObjectLine(request.raHours, request.decDeg, m_foundObject.RaHours,
                                                    m_foundObject.DecDeg, m_foundObject.Text);
        // Pan-STARRS1 names its files first. A failed file table has shown
        // its message; the cutout is asked for all the same, with empty
        // paths, and its outcome decides.
        QString fileParameters;
        if (SurveyNeedsFileTable(request.survey)) {
            QString table;
            DownloadText(throughCache(textRequest(BuildPs1FileTableUrl(request), BodyKind::Ps1FileTable),
                                      Freshness::Lasting),
                         table);
            fileParameters = ExtractPs1FileParameters(table, request.dataSetPosition);
        }
        // An unknown survey throws here, before the picture is asked for.
        const QString url = BuildSurveyUrl(request, fileParameters);
        const InfoLines info = SurveyInfoLines(request, objectLine);
        const double scale = SurveyScale(request.fovText);

        SourcePicture shown;
        shown.scaleArcsecPerPixel = scale;
        shown.sky = SourcePicture::Sky::Centre;
        // The centre in degrees: 5.575 h gives 83.625.
        shown.centreRaDeg = request.raHours * 15;
        shown.centreDecDeg = request.decDeg;
        shown.info = info;
        // A FITS picture's header gives its sky mapping; without a usable
        // one the request's centre and scale stand.
        FetchRequest pictureAsked = throughCache(pictureRequest(url), Freshness::Lasting);
        bool fetched = false;
        // The FITS kind and takeFitsBody make the fetch read the body as FITS; a JPEG uses the
        // default reading.
        if (request.format == SurveyPictureFormat::Fits) {
            pictureAsked.kind = BodyKind::FitsPicture;
            fetched = fetchSourcePicture(pictureAsked, shown, takeFitsBody);
        } else {
            fetched = fetchSourcePicture(pictureAsked, shown);
        }
        // On failure the sink is not touched.
        if (!fetched)
            return;
        // The origin and request URL are set only for a picture that arrived.
        shown.origin = surveyPictureSource(request.survey);
        shown.request = url;
        m_sink.showSourcePicture(shown);
    });
}
