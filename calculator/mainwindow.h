#pragma once

#include "imagewindowlink.h"
#include "programversion.h"
#include "sensorrecord.h"
#include "ui_mainwindow.h"

#include <QMainWindow>
#include <QVector>

#include <optional>

class QDialog;
class SensorEditor;

// "Korvane Version 0.98 Build 36"; with no version, "Korvane Version ".
QString versionCaption(const std::optional<ProgramVersion> &version);

// The main window: the sensor list with its filters, the telescope and
// binning, the computed optics, the configuration files, the hidden sensor
// database editor and the menus. The controls and menus are the form
// mainwindow.ui, whose members (`NumberBox5`, `Label16`, `Loaddefault1` ...)
// are the window's own, by their designer names; this class wires them.
class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT

public:
    // `programFolder` is where "_Default.ini" is looked for and where the
    // file dialogs open; empty means the folder of the program file.
    // Construction runs the window's creation handler (version caption,
    // then the sensor database load), showing its error if one is raised.
    explicit TForm1(const QString &programFolder = QString(), QWidget *parent = nullptr);

    // The windows the menus and the "FOV" button open. The image window is
    // told of every optics computation from now on. (The Update menu's items
    // are the update module's, `UpdateMenu`.)
    void setCompanionWindows(ImageWindowLink *imageWindow, QDialog *credits, QDialog *about);

    QString programFolder() const { return m_programFolder; }
    const QVector<sensore> &SensorDatabase() const { return m_database; }
    // The camera's field of view of the last computation, which the image
    // window receives with every "optics changed" notice.
    CameraOpticsData CameraOptics;
    bool editorMode() const;

    // The operations the events call.
    void LoadSensorDatabase();
    void FillSensorList();
    void ShowSelectedSensor();
    void ComputeOptics();
    void LoadConfiguration(const QString &name, bool inProgramFolder);
    void SaveConfiguration(const QString &name, bool inProgramFolder);

    // Event handlers (each shows its own error and leaves the window running).
    void FormCreate();
    void StringGrid1Click();
    void ComboBoxChange();
    void Button7Click();
    void Loaddefault1Click();
    void SavedefaultClick();
    void Load1Click();
    void Saveas1Click();
    void Exit1Click();
    void CreditsClick();
    void AboutClick();

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpGrid();
    void wireEvents();
    void selectGridRow(int row);

    QString m_programFolder;
    QVector<sensore> m_database;
    int m_shownPosition = -1; // database position of the sensor in the fields
    int m_rowAtPress = -1;    // current grid row when a mouse button went down
    SensorEditor *m_editor = nullptr;

    ImageWindowLink *m_imageWindow = nullptr;
    QDialog *m_credits = nullptr;
    QDialog *m_about = nullptr;
};
