#pragma once

#include "sensorrecord.h"

#include <QObject>
#include <QVector>

#include <functional>

namespace Ui {
class TForm1;
}

// The main window's hidden sensor database editor. An Alt-click on the
// characteristics field (`Edit3`) makes it writable; the access code in its
// text, typed or shown, opens the editor: the Sensor Selected fields become
// writable and "Modify" and "Create New" appear. Either builds a record from
// the fields, sorts the database into sensor.lst and has the window read it
// back. Once open, the editor stays open until the program ends.
class SensorEditor : public QObject
{
    Q_OBJECT

public:
    // `database` is the window's, as last read; `shownPosition` gives the
    // database position of the sensor in the fields (-1: none); `reload`
    // reads sensor.lst back into the window (LoadSensorDatabase).
    SensorEditor(const Ui::TForm1 &form, const QVector<sensore> &database, std::function<int()> shownPosition,
                 std::function<void()> reload, QObject *parent = nullptr);

    bool editorMode() const { return m_editorMode; }

    // Fills the record at `position` from the fields, sorts, rewrites
    // sensor.lst and reloads it.
    void SaveSensorRecord(int position);

    // Event handlers ("Modify" and "Create New" show their own errors).
    void Edit3MouseActivate();
    void Edit3Change();
    void Button3Click();
    void Button4Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeRecordFromFields(QVector<sensore> records, int position) const;

    const Ui::TForm1 &m_form;
    const QVector<sensore> &m_database;
    std::function<int()> m_shownPosition;
    std::function<void()> m_reload;
    bool m_editorMode = false;
};
