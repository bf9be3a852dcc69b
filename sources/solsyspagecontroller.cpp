#include "solsyspagecontroller.h"

#include "download.h"
#include "guarded.h"
#include "planetview.h"
#include "surveytable.h"

SolSysPageController::SolSysPageController(Ui::SolSysPage &page, PictureSink &sink, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_sink(sink)
{
    const Choices targets = PlanetTargetChoices();
    m_page.ComboBox7->addItems(targets.items);
    m_page.ComboBox7->setCurrentIndex(targets.defaultIndex);
    const Choices fields = PlanetFovChoices();
    m_page.ComboBox8->addItems(fields.items);
    m_page.ComboBox8->setCurrentIndex(fields.defaultIndex);
    connect(m_page.Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
}

void SolSysPageController::FormCreate(const QDateTime &now)
{
    m_page.DateTimePicker2->setDateTime(utcPickerValue(now));
}

void SolSysPageController::Button7Click()
{
    guarded([this] {
        const QDateTime when = m_page.DateTimePicker2->dateTime();
        const QString target = m_page.ComboBox7->currentText();
        const QString fov = m_page.ComboBox8->currentText();
        const bool extraBrightness = m_page.CheckBox3->isChecked();
        const double scale = PlanetViewScale(fov);
        const InfoLines info = PlanetViewInfoLines(target, extraBrightness);
        m_sink.describeComingPicture(scale, info);
        QImage picture;
        if (!DownloadPicture(PlanetViewUrl(target, when, fov, extraBrightness), picture)) {
            m_sink.refreshPictureView(true);
            return;
        }
        // A planet view has no sky coordinates: the pointer read-out of a
        // previous survey must not go on over the planet.
        SourcePicture shown;
        shown.picture = picture;
        shown.scaleArcsecPerPixel = scale;
        shown.sky = SourcePicture::Sky::None;
        shown.info = info;
        m_sink.showSourcePicture(shown);
    });
}
