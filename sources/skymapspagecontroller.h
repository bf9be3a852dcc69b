#pragma once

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
    SkyMapsPageController(Ui::SkyMapsPage &page, PictureSink &sink, QObject *parent = nullptr);

    // The window's start-up: the picker at the current UTC time and the
    // display options 0 to 8 checked ("South Up" stays unchecked).
    void FormCreate(const QDateTime &now);

    void Button8Click();

    // The states of the ten display options, in list order.
    QList<bool> optionStates() const;

private:
    Ui::SkyMapsPage &m_page;
    PictureSink &m_sink;
};
