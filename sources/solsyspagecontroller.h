#pragma once

#include "pageclock.h"
#include "picturesink.h"
#include "ui_solsyspage.h"

#include <QObject>

// The "Sol.Sys." page: a view of the Moon or a planet from the JPL Solar
// System Simulator. The scale and the info lines are written before the
// request and stay when it fails.
class SolSysPageController : public QObject
{
    Q_OBJECT

public:
    // `sheet` is the window's page; the page's form is built on it.
    SolSysPageController(QWidget *sheet, PictureSink &sink, QObject *parent = nullptr);

    // The window's start-up: the picker at the current UTC time.
    void FormCreate(const QDateTime &now);

    void Button7Click();

    // The page's controls, by their designer names.
    Ui::SolSysPage &form() { return m_page; }

private:
    Ui::SolSysPage m_page;
    PictureSink &m_sink;
};
