#pragma once

#include "pageclock.h"
#include "picturesink.h"
#include "ui_moonpage.h"

#include <QObject>

// The "Moon" page: NASA SVS Dial-a-Moon. The JSON reply of the chosen hour
// describes the Moon and names its pictures; the scale and the info lines
// are written from it before the picture is fetched. The high-resolution
// picture goes through "tmp.tif" in the working directory.
class MoonPageController : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the window's page; the page's form is built on it.
    MoonPageController(QWidget *sheet, PictureSink &sink, QObject *parent = nullptr);

    // The window's start-up: the picker at the current UTC time.
    void FormCreate(const QDateTime &now);

    void Button6Click();
    // `text` receives the raw reply; `ok` the outcome of the last download.
    void LoadMoonImage(const QString &url, QString &text, bool &ok);

    // The page's controls, by their designer names.
    Ui::MoonPage &form() { return m_page; }

private:
    Ui::MoonPage m_page;
    PictureSink &m_sink;
};
