/*
 * Connects each menu action that is present to its handler; absent items are skipped. Each handler
 * runs its work inside guarded. The image handler wraps catalogueChanged in a lambda that checks
 * it when called, so a Host without it still works.
 */
#include "updatemenu.h"

#include "databaseupdate.h"
#include "guarded.h"
#include "modalplacement.h"

#include <QAction>
#include <QDialog>

UpdateMenu::UpdateMenu(const Items &items, Host host, QDialog *updateWindow, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_updateWindow(updateWindow)
{
    if (items.sensors)
        connect(items.sensors, &QAction::triggered, this, [this] { UpdSensListClick(); });
    if (items.images)
        connect(items.images, &QAction::triggered, this, [this] { UpdateImages1Click(); });
    if (items.program)
        connect(items.program, &QAction::triggered, this, [this] { Korvane_UpdateClick(); });
}

void UpdateMenu::UpdSensListClick()
{
    // The Host's callbacks are passed as they are. UpdateSensorDatabase calls sensorCount before
    // and after LoadSensorDatabase.
    guarded([this] { UpdateSensorDatabase(m_host.sensorCount, m_host.LoadSensorDatabase); });
}

void UpdateMenu::UpdateImages1Click()
{
    guarded([this] {
        UpdateImageDatabase([this] {
            if (m_host.catalogueChanged)
                m_host.catalogueChanged();
        });
    });
}

void UpdateMenu::Korvane_UpdateClick()
{
    guarded([this] { runModalBeside(m_updateWindow, m_host.window, 15, 5); });
}
