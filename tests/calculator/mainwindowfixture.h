/*
 * Builds a throwaway program folder for main-window tests. A temporary directory becomes the
 * working directory, sensor lists and ini files are written into it, and the window is then opened
 * on that same folder. The free helpers read back what the window lists and shows, and drive the
 * filter lists the way a user's choice would. Tests write their files before open(), and later
 * changes are only picked up through a reload such as the Load default menu entry.
 */
#pragma once

// A small sensor database in a temporary folder that serves as working
// directory and program folder, and helpers to drive the main window.

#include "configuration.h"
#include "numberbox.h"
#include "scripteddialogs.h"
#include "sensorfile.h"
#include "sensorfixture.h"
#include "sensorgrid.h"
#include "mainwindow.h"
#include "updown.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>


// In file order. Manufacturer runs: Alpha, Beta, Delta, Gamma, Alpha.
inline QVector<sensore> fixtureSensors()
{
    // Each expected figure follows from the numbers. For A2, 4656 × 3.8 µm = 17.69 mm by 3520 ×
    // 3.8 µm = 13.38 mm, which gives a 22.2 mm diagonal and 16.39 Mpx. The two Dup models under
    // different manufacturers and the mixed-case "Cmos" are there for the filters.
    return {
        makeSensor("Alpha", "A1", 1000, 1000, 0.8, 0.8, "CMOS mono", "Cam One"), // 1.0 Mpx, 1.13 mm
        makeSensor("Alpha", "A2", 4656, 3520, 3.8, 3.8, "CMOS colour", "Cam Two"), // the worked example
        makeSensor("Beta", "Dup", 1280, 960, 3.75, 3.75, "CCD mono"),             // 1.23 Mpx, 6.0 mm
        makeSensor("Beta", "TC-211", 3000, 3000, 3.0, 3.0, "CCD"),                // 9 Mpx, 12.73 mm
        makeSensor("Delta", "Q4", 3810, 5080, 1.0, 1.0, "Cmos"),                  // 19.35 Mpx, 6.35 mm
        makeSensor("Gamma", "Dup", 640, 480, 5.6, 5.6, "CMOS"),                   // 0.31 Mpx, 4.48 mm
        makeSensor("Alpha", "A9", 4000, 2500, 4.0, 4.0, "CMOS"),                  // 10 Mpx, 18.87 mm
    };
}

struct MainWindowFixture
{
    // Removed with its contents when the fixture ends, after the destructor body has run.
    QTemporaryDir dir;
    // Taken before the constructor body switches folders, so the destructor can return to it.
    QString previousDir = QDir::currentPath();
    ScriptedDialogs scripted;
    std::unique_ptr<TForm1> form;

    MainWindowFixture()
    {
        // A US English default locale keeps decimal points in written and shown numbers on any
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir::setCurrent(dir.path());
    }
    ~MainWindowFixture()
    {
        // The window is destroyed while the temporary folder is still current. Members such as dir
        // are destroyed only after this body.
        form.reset();
        QDir::setCurrent(previousDir);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeSensors(const QVector<sensore> &records = fixtureSensors())
    {
        // Written under the fixed name the window reads; a test that skips this call gets a start
        // without a sensor file.
        sensorfile::write(path(QStringLiteral("sensor.lst")), records);
    }
    void writeDefault(const QString &model, int binning = 1, double focal = 1409, double aperture = 400)
    {
        // Builds the two sections the configuration reader uses. With the defaults, 1409 and 400
        // format as whole numbers.
        writeIni(QStringLiteral("_Default.ini"), QStringLiteral("[Sensore]\nModello=%1\nBinning=%2\n[Telescopio]\n"
                                                                "Focale=%3\nApertura=%4\n")
                                                     .arg(model)
                                                     .arg(binning)
                                                     .arg(focal)
                                                     .arg(aperture));
    }
    void writeIni(const QString &name, const QString &text)
    {
        QFile file(path(name));
        // On failure, QVERIFY records it and returns from this helper only; the calling test
        // carries on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toLatin1());
    }

    TForm1 &open()
    {
        // Assigning the unique_ptr destroys any window opened earlier in the same test.
        form = std::make_unique<TForm1>(dir.path());
        return *form;
    }
};

// A choice of the user in a filter list.
inline void chooseFilter(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which is the signal standing for a user's
    // choice. Emitting it by hand is what makes the window refill, as
    // programmaticFilterSelectionDoesNotRefill shows.
    emit list->activated(index);
}

// "Manufacturer Model" of every listed row.
inline QStringList listedSensors(const TForm1 &form)
{
    QStringList rows;
    for (int row = 0; row < form.StringGrid1->rowCount(); ++row)
        rows << form.StringGrid1->item(row, 0)->text() + QLatin1Char(' ') + form.StringGrid1->item(row, 1)->text();
    return rows;
}

inline QString shownSensor(const TForm1 &form)
{
    return form.Edit1->text() + QLatin1Char(' ') + form.Edit2->text();
}

inline QString fieldText(const TForm1 &form, const QString &name)
{
    // A missing widget yields "<no name>", so a wrong name fails the comparison with a readable
    // value instead of a null dereference.
    if (auto *box = form.findChild<NumberBox *>(name))
        return box->text();
    if (auto *label = form.findChild<QLabel *>(name))
        return label->text();
    return QStringLiteral("<no %1>").arg(name);
}
