#pragma once

#include "pageclock.h"
#include "picturesink.h"
#include "ui_sunpage.h"

#include <QObject>

// The "Sun" page: a SOHO picture, the dated sunspot archive or the latest
// picture of one instrument. The scale and the info lines are written
// before the request and stay when it fails.
class SunPageController : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the window's page; the page's form is built on it.
    SunPageController(QWidget *sheet, PictureSink &sink, LocalClock clock = systemClock(),
                      QObject *parent = nullptr);

    // The window's start-up: the date one hour before the current UTC time.
    void FormCreate(const QDateTime &now);

    void Button10Click();
    void ComboBox11Change();
    void DateTimePicker4Change();

    // The page's controls, by their designer names.
    Ui::SunPage &form() { return m_page; }

private:
    Ui::SunPage m_page;
    PictureSink &m_sink;
    LocalClock m_clock;
};
