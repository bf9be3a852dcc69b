/*
 * Drives the Sol.Sys. page. It builds the form, fills the target and field lists, and sets the
 * picker at start-up. On Button7 it describes the coming picture to the sink, then fetches the
 * simulator view and shows it. The scale and info lines are handed over before the fetch, so a
 * failed fetch leaves them over the previous picture, which is then redrawn.
 */
#include "solsyspagecontroller.h"

#include "sourcefetch.h"
#include "choicelist.h"
#include "guarded.h"
#include "planetview.h"
#include "surveytable.h"

SolSysPageController::SolSysPageController(QWidget *sheet, PictureSink &sink, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
{
    m_page.setupUi(sheet);
    fillChoices(m_page.ComboBox7, PlanetTargetChoices());
    fillChoices(m_page.ComboBox8, PlanetFovChoices());
    connect(m_page.Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
}

void SolSysPageController::FormCreate(const QDateTime &now)
{
    m_page.DateTimePicker2->setDateTime(utcPickerValue(now));
}

void SolSysPageController::Button7Click()
{
    guarded([this] {
        // The picker value is sent unconverted as the simulator's UTC time.
        const QDateTime when = m_page.DateTimePicker2->dateTime();
        const QString target = m_page.ComboBox7->currentText();
        const QString fov = m_page.ComboBox8->currentText();
        const bool extraBrightness = m_page.CheckBox3->isChecked();
        const double scale = PlanetViewScale(fov);
        const InfoLines info = PlanetViewInfoLines(target, extraBrightness);
        m_sink.describeComingPicture(scale, info);
        // A planet view has no sky coordinates: the pointer read-out of a
        // previous survey must not go on over the planet.
        SourcePicture shown;
        shown.scaleArcsecPerPixel = scale;
        shown.sky = SourcePicture::Sky::None;
        shown.info = info;
        const QString url = PlanetViewUrl(target, when, fov, extraBrightness);
        if (!fetchSourcePicture(throughCache(pictureRequest(url), Freshness::Lasting), shown)) {
            // The refresh redraws the old picture under the description already given.
            m_sink.refreshPictureView(true);
            return;
        }
        // Set only on success, so origin and request always belong to the picture actually shown.
        shown.origin = PictureSource::SolarSystemSimulator;
        shown.request = url;
        m_sink.showSourcePicture(shown);
    });
}
