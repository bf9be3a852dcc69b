#include "sunpagecontroller.h"

#include "sourcefetch.h"
#include "choicelist.h"
#include "guarded.h"
#include "solarimage.h"
#include "surveytable.h"

#include <QSignalBlocker>

SunPageController::SunPageController(QWidget *sheet, PictureSink &sink, LocalClock clock, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_clock(std::move(clock))
{
    m_page.setupUi(sheet);
    fillChoices(m_page.ComboBox11, SolarDataSetChoices());
    connect(m_page.Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    connect(m_page.ComboBox11, &QComboBox::currentIndexChanged, this, [this] { ComboBox11Change(); });
    connect(m_page.DateTimePicker4, &QDateTimeEdit::dateTimeChanged, this, [this] { DateTimePicker4Change(); });
}

void SunPageController::FormCreate(const QDateTime &now)
{
    // Set, not chosen: the change event is the user's.
    const QSignalBlocker quiet(m_page.DateTimePicker4);
    m_page.DateTimePicker4->setDateTime(utcPickerValue(now.addSecs(-60 * 60)));
}

void SunPageController::Button10Click()
{
    guarded([this] {
        const QDate date = m_page.DateTimePicker4->date();
        const InfoLines info = SolarInfoLines(m_page.ComboBox11->currentText());
        const SolarImage request = SolarImageUrl(m_page.ComboBox11->currentIndex(), date);
        m_sink.describeComingPicture(request.scaleArcsecPerPixel, info);
        // A solar picture has no sky coordinates: the pointer read-out of a
        // previous survey must not go on over the Sun.
        SourcePicture shown;
        shown.scaleArcsecPerPixel = request.scaleArcsecPerPixel;
        shown.sky = SourcePicture::Sky::None;
        shown.info = info;
        if (!fetchSourcePicture(
                throughCache(pictureRequest(request.url), request.realTime ? Freshness::RealTime : Freshness::Lasting),
                shown)) {
            // The previous picture stays, described as the one requested.
            m_sink.refreshPictureView(true);
            return;
        }
        shown.origin = PictureSource::Soho;
        shown.request = request.url;
        m_sink.showSourcePicture(shown);
    });
}

void SunPageController::ComboBox11Change()
{
    const SolarDateCaption caption = SolarDateCaptionFor(m_page.ComboBox11->currentIndex());
    m_page.Label33->setText(caption.text);
    QFont font = m_page.Label33->font();
    font.setItalic(caption.italic);
    m_page.Label33->setFont(font);
    m_page.DateTimePicker4->setEnabled(caption.dateEnabled);
}

void SunPageController::DateTimePicker4Change()
{
    // The picker holds a wall-clock value; the limit is the local wall
    // clock less an hour.
    const QDateTime picked = m_page.DateTimePicker4->dateTime();
    const QDateTime kept = ClampSolarDate(picked, wallClockValue(m_clock()));
    if (kept != picked)
        m_page.DateTimePicker4->setDateTime(kept);
}
