#pragma once

// The Update menu's three items, which the main window hosts in its menu
// bar: "Sensors Database" and "Images Database" fetch the two databases from
// the update server, "Korvane" opens the update window beside the main
// window. What they need of the other windows comes in as `Host`.

#include <QObject>

#include <functional>

class QAction;
class QDialog;
class QWidget;

class UpdateMenu : public QObject
{
    Q_OBJECT

public:
    struct Items
    {
        QAction *sensors = nullptr; // UpdSensList
        QAction *images = nullptr;  // UpdateImages1
        QAction *program = nullptr; // Korvane_Update
    };
    struct Host
    {
        QWidget *window = nullptr;                // the main window; the update window opens beside it
        std::function<int()> sensorCount;         // the records of the sensor database now
        std::function<void()> LoadSensorDatabase; // the main window reads sensor.lst again
        std::function<void()> catalogueChanged;   // the image window reads images.lst again, if it exists
    };

    UpdateMenu(const Items &items, Host host, QDialog *updateWindow, QObject *parent = nullptr);

    void UpdSensListClick();
    void UpdateImages1Click();
    void Korvane_UpdateClick();

private:
    Host m_host;
    QDialog *m_updateWindow;
};
