#pragma once

#include "imagewindowlink.h"
#include "programversion.h"
#include "sensorrecord.h"

#include <QMainWindow>
#include <QVector>

#include <optional>

class NumberBox;
class QAction;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SensorGrid;
class UpDown;

// "Korvane Version 0.98 Build 36"; with no version, "Korvane Version ".
QString versionCaption(const std::optional<ProgramVersion> &version);

// The main window: the sensor list with its filters, the telescope and
// binning, the computed optics, the configuration files, the hidden sensor
// database editor and the menus.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    // `programFolder` is where "_Default.ini" is looked for and where the
    // file dialogs open; empty means the folder of the program file.
    // Construction runs the window's creation handler (version caption,
    // then the sensor database load), showing its error if one is raised.
    explicit TForm1(const QString &programFolder = QString(), QWidget *parent = nullptr);

    // The windows the menus and the "FOV" button open. The image window is
    // told of every optics computation from now on.
    void setCompanionWindows(ImageWindowLink *imageWindow, QDialog *credits, QDialog *about, QDialog *update);

    QString programFolder() const { return m_programFolder; }
    const QVector<sensore> &SensorDatabase() const { return m_database; }
    // The camera's field of view of the last computation, which the image
    // window receives with every "optics changed" notice.
    CameraOpticsData CameraOptics;
    bool editorMode() const { return m_editorMode; }

    // The operations the events call.
    void LoadSensorDatabase();
    void FillSensorList();
    void ShowSelectedSensor();
    void ComputeOptics();
    void LoadConfiguration(const QString &name, bool inProgramFolder);
    void SaveConfiguration(const QString &name, bool inProgramFolder);
    void SaveSensorRecord(int position);

    // Event handlers (each shows its own error and leaves the window running).
    void FormCreate();
    void StringGrid1Click();
    void ComboBoxChange();
    void Edit3MouseActivate();
    void Edit3Change();
    void Button3Click();
    void Button4Click();
    void Button7Click();
    void Loaddefault1Click();
    void SavedefaultClick();
    void Load1Click();
    void Saveas1Click();
    void Exit1Click();
    void UpdSensListClick();
    void UpdateImages1Click();
    void Korvane_UpdateClick();
    void CreditsClick();
    void AboutClick();

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void wireEvents();
    void placeAndRun(QDialog *window, int dy, int dx);
    void selectGridRow(int row);

    QString m_programFolder;
    QVector<sensore> m_database;
    bool m_editorMode = false;
    int m_shownPosition = -1; // database position of the sensor in the fields
    int m_rowAtPress = -1;    // current grid row when a mouse button went down

    ImageWindowLink *m_imageWindow = nullptr;
    QDialog *m_credits = nullptr;
    QDialog *m_about = nullptr;
    QDialog *m_update = nullptr;

public:
    // The controls, by their designer names.
    QLabel *Label23 = nullptr;
    QLabel *Label33 = nullptr;
    QLabel *Label39 = nullptr;
    QLabel *Label8 = nullptr;
    SensorGrid *StringGrid1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button7 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    UpDown *UpDown1 = nullptr;
    NumberBox *NumberBox1 = nullptr, *NumberBox2 = nullptr, *NumberBox3 = nullptr, *NumberBox4 = nullptr;
    NumberBox *NumberBox5 = nullptr, *NumberBox6 = nullptr, *NumberBox7 = nullptr, *NumberBox8 = nullptr;
    NumberBox *NumberBox9 = nullptr, *NumberBox10 = nullptr, *NumberBox11 = nullptr, *NumberBox12 = nullptr;
    NumberBox *NumberBox13 = nullptr, *NumberBox14 = nullptr, *NumberBox15 = nullptr, *NumberBox16 = nullptr;
    NumberBox *NumberBox17 = nullptr, *NumberBox18 = nullptr, *NumberBox19 = nullptr, *NumberBox20 = nullptr;
    NumberBox *NumberBox21 = nullptr, *NumberBox22 = nullptr, *NumberBox23 = nullptr, *NumberBox24 = nullptr;
    NumberBox *NumberBox25 = nullptr, *NumberBox26 = nullptr, *NumberBox27 = nullptr, *NumberBox28 = nullptr;
    NumberBox *NumberBox29 = nullptr;
    QAction *Loaddefault1 = nullptr, *Savedefault = nullptr, *Load1 = nullptr, *Saveas1 = nullptr,
            *Exit1 = nullptr;
    QAction *UpdSensList = nullptr, *UpdateImages1 = nullptr, *Korvane_Update = nullptr;
    QAction *Credits = nullptr, *About = nullptr;
};
