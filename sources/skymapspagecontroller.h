#pragma once

#include "objectcatalogue.h"
#include "pageclock.h"
#include "picturesink.h"
#include "ui_skymapspage.h"

#include <QObject>

// The "Sky Maps" page: a Fourmilab Your Sky star map, 1024 pixels wide,
// with sky coordinates. Nothing of the window changes unless a GIF map
// arrives; any other reply ends the click in the error box.
class SkyMapsPageController : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the window's page; the page's form is built on it.
    // The Messier/NGC search looks in `objects` and remembers its result in
    // `foundObject`, shared with the Surveys page.
    SkyMapsPageController(QWidget *sheet, PictureSink &sink, const ObjectTables &objects,
                          FoundObjectData &foundObject, QObject *parent = nullptr);

    // The window's start-up: the picker at the current UTC time and the
    // display options 0 to 8 checked ("South Up" stays unchecked).
    void FormCreate(const QDateTime &now);

    void Button8Click();
    void Button9Click(); // "Search"

    // "Get RA/Dec Coordinates" with this page in front.
    void takeSkyPosition(double raHours, double decDeg);

    // The states of the ten display options, in list order.
    QList<bool> optionStates() const;

    // The page's controls, by their designer names.
    Ui::SkyMapsPage &form() { return m_page; }

private:
    Ui::SkyMapsPage m_page;
    PictureSink &m_sink;
    const ObjectTables &m_objects;
    FoundObjectData &m_foundObject;
};
