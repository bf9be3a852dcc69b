#include "skymapspagecontroller.h"

#include "cachedfetch.h"
#include "choicelist.h"
#include "guarded.h"
#include "numberbox.h"
#include "skymap.h"
#include "surveytable.h"

SkyMapsPageController::SkyMapsPageController(Ui::SkyMapsPage &page, PictureSink &sink, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_sink(sink)
{
    fillChoices(m_page.ComboBox9, SkyMapFovChoices());
    fillChoices(m_page.ComboBox1, SkyMapColourSchemes());
    for (const QString &option : SkyMapOptionTexts()) {
        auto *item = new QListWidgetItem(option, m_page.CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(m_page.Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
}

void SkyMapsPageController::FormCreate(const QDateTime &now)
{
    m_page.DateTimePicker3->setDateTime(utcPickerValue(now));
    const QList<bool> defaults = SkyMapDefaultOptionStates();
    for (int i = 0; i < m_page.CheckListBox1->count() && i < defaults.size(); ++i) {
        if (defaults[i])
            m_page.CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

QList<bool> SkyMapsPageController::optionStates() const
{
    QList<bool> states;
    for (int i = 0; i < m_page.CheckListBox1->count(); ++i)
        states << (m_page.CheckListBox1->item(i)->checkState() == Qt::Checked);
    return states;
}

void SkyMapsPageController::Button8Click()
{
    guarded([this] {
        SkyMapRequest request;
        request.utc = m_page.DateTimePicker3->dateTime();
        request.raHours = m_page.NumberBox3->value();
        request.decDeg = m_page.NumberBox4->value();
        request.fovText = m_page.ComboBox9->currentText();
        request.options = SkyMapOptions(optionStates(), m_page.ComboBox9->currentIndex());
        request.schemePosition = m_page.ComboBox1->currentIndex();

        SourcePicture shown;
        shown.scaleArcsecPerPixel = SkyMapScale(request.fovText);
        shown.sky = SourcePicture::Sky::Centre;
        shown.centreRaDeg = request.raHours * 15;
        shown.centreDecDeg = request.decDeg;
        shown.info = SkyMapInfoLines();
        // A reply that is no GIF map raises here; the window stays as it was.
        FetchGifSourcePicture(SkyMapUrl(request), Freshness::Lasting, shown);
        m_sink.showSourcePicture(shown);
    });
}
