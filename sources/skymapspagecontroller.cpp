/*
 * Drives the Sky Maps page. The constructor builds the form, bounds the RA and Dec boxes, and
 * fills the choice lists and the checkable option list, all unchecked. FormCreate then sets the
 * picker and checks the default options. Search and takeSkyPosition both write the RA and Dec
 * boxes, which the map button reads together with the picker, field, options and scheme into one
 * request. The picture reaches the sink only after a successful fetch, with its scale, centre and
 * info lines already filled in.
 */
#include "skymapspagecontroller.h"

#include "sourcefetch.h"
#include "choicelist.h"
#include "guarded.h"
#include "numberbox.h"
#include "objectsearchbox.h"
#include "skymap.h"
#include "surveytable.h"

SkyMapsPageController::SkyMapsPageController(QWidget *sheet, PictureSink &sink, const ObjectTables &objects,
                                             FoundObjectData &foundObject, QObject *parent)
    : QObject(parent)
    , m_sink(sink)
    , m_objects(objects)
    , m_foundObject(foundObject)
{
    m_page.setupUi(sheet);
    m_page.NumberBox3->setDecimals(2);
    m_page.NumberBox3->setRange(0, 24);
    m_page.NumberBox3->setValue(5.575);
    m_page.NumberBox4->setDecimals(2);
    m_page.NumberBox4->setRange(-90, 90);
    m_page.NumberBox4->setValue(22.017);
    fillChoices(m_page.ComboBox9, SkyMapFovChoices());
    fillChoices(m_page.ComboBox1, SkyMapColourSchemes());
    for (const QString &option : SkyMapOptionTexts()) {
        auto *item = new QListWidgetItem(option, m_page.CheckListBox1);
        // User-checkable so that each item carries the check state optionStates reads.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    connect(m_page.Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
    connect(m_page.Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
}

void SkyMapsPageController::FormCreate(const QDateTime &now)
{
    m_page.DateTimePicker3->setDateTime(utcPickerValue(now));
    const QList<bool> defaults = SkyMapDefaultOptionStates();
    // Stops at the shorter of the list and the defaults, so extra defaults are ignored and extra
    // items stay unchecked.
    for (int i = 0; i < m_page.CheckListBox1->count() && i < defaults.size(); ++i) {
        if (defaults[i])
            m_page.CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

// One entry per list item, in list order, which SkyMapOptions reads by index.
QList<bool> SkyMapsPageController::optionStates() const
{
    QList<bool> states;
    for (int i = 0; i < m_page.CheckListBox1->count(); ++i)
        states << (m_page.CheckListBox1->item(i)->checkState() == Qt::Checked);
    return states;
}

void SkyMapsPageController::Button9Click()
{
    searchObjectInto(m_objects, m_foundObject, m_page.ComboBox10, m_page.Edit2, m_page.NumberBox3, m_page.NumberBox4);
}

void SkyMapsPageController::takeSkyPosition(double raHours, double decDeg)
{
    m_page.NumberBox3->setValue(raHours);
    m_page.NumberBox4->setValue(decDeg);
}

void SkyMapsPageController::Button8Click()
{
    guarded([this] {
        SkyMapRequest request;
        request.utc = m_page.DateTimePicker3->dateTime();
        request.raHours = m_page.NumberBox3->value();
        request.decDeg = m_page.NumberBox4->value();
        request.fovText = m_page.ComboBox9->currentText();
        // The field's list position, not its text, chooses the detail level; an empty combo gives
        // index -1, which raises KorvaneError.
        request.options = SkyMapOptions(optionStates(), m_page.ComboBox9->currentIndex());
        request.schemePosition = m_page.ComboBox1->currentIndex();

        SourcePicture shown;
        shown.scaleArcsecPerPixel = SkyMapScale(request.fovText);
        shown.sky = SourcePicture::Sky::Centre;
        // RA hours to degrees at 15 degrees per hour; e.g. 5.575 h gives 83.625 degrees.
        shown.centreRaDeg = request.raHours * 15;
        shown.centreDecDeg = request.decDeg;
        shown.info = SkyMapInfoLines();
        // Fetched as the other pictures are: a reply with an error status is
        // said with its reason ("Error: Internal Server Error") even when
        // its body is a picture, and a body that is no GIF map is said too;
        // either way the window stays as it was.
        const QString url = SkyMapUrl(request);
        if (!fetchSourcePicture(throughCache(pictureRequest(url, PictureFormat::Gif), Freshness::Lasting), shown))
            return;
        // Origin and request are set only after a successful fetch; a failed one returns before
        // the sink is touched.
        shown.origin = PictureSource::YourSky;
        shown.request = url;
        m_sink.showSourcePicture(shown);
    });
}
