// The main window's menus and the windows it opens, driven as a user
// drives them: configurations saved and loaded through the File menu, the
// credits, about and update windows, the image window's button and Exit,
// and the Update menu (the update module's items, wired as the program
// wires them) against a loopback update server.

#include "mainwindowfixture.h"

#include "loopbackupdateserver.h"
#include "recordingimagewindow.h"
#include "updatemenu.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

// Each test slot builds its own MainWindowFixture, so no window, file or scripted answer carries
// over from one test to the next.
class TestMainWindowMenus : public QObject
{
    Q_OBJECT

private slots:
    void configurationRoundTrip();
    void loadConfiguration_data();
    void loadConfiguration();
    void companionWindows_data();
    void companionWindows();
    void fovButtonAndExit();
    void updateMenuReloadsAndNotifies();
};

namespace {

// The Update menu on the main window, as the program wires it.
std::unique_ptr<UpdateMenu> wireUpdateMenu(TForm1 &form, ImageWindowLink *imageWindow, QDialog *updateWindow)
{
    // Wires the three form actions to an UpdateMenu. The host passes the form, a count of the
    // sensor database, a reload through LoadSensorDatabase, and a notice to the image window with
    // code 2 and the form's CameraOptics. The lambdas hold the form by reference and the image
    // window by pointer. Callers therefore declare the returned menu after the fixture and the
    // image window, so it is destroyed first. The update dialog may be null, as in
    // updateMenuReloadsAndNotifies.
    return std::make_unique<UpdateMenu>(
        UpdateMenu::Items{form.UpdSensList, form.UpdateImages1, form.Korvane_Update},
        UpdateMenu::Host{&form, [&form] { return int(form.SensorDatabase().size()); },
                         [&form] { form.LoadSensorDatabase(); },
                         [&form, imageWindow] { imageWindow->DallaForm1(2, form.CameraOptics); }},
        updateWindow);
}

} // namespace

void TestMainWindowMenus::configurationRoundTrip()
{
    // The fixture supplies the folder, the sensor file and the scripted dialogs that every check
    // below reads back.
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    QCOMPARE(shownSensor(form), QStringLiteral("Beta TC-211")); // no _Default.ini: the built-in model

    form.StringGrid1->setCurrentCell(4, 0); // a user's choice of "Delta Q4"
    form.UpDown1->setPosition(3);
    form.NumberBox5->setValue(2000.5);
    form.NumberBox6->setValue(250);

    // Queues the path that the scripted file dialog will answer. It has no suffix, so the dialog's
    // default suffix "ini" yields the setup.ini that is opened below.
    f.scripted.fileAnswers << f.path(QStringLiteral("setup"));
    form.Saveas1->trigger();
    QCOMPARE(f.scripted.fileDialogs.size(), 1);
    const FileDialogOptions save = f.scripted.fileDialogs.last();
    QCOMPARE(save.title, QStringLiteral("Save Actual Configuration"));
    QCOMPARE(save.defaultSuffix, QStringLiteral("ini"));
    QCOMPARE(save.initialFolder, f.dir.path());
    // Saving offers no name filter, while loading offers "All Files (*.ini)". Both start in the
    // fixture's folder.
    QVERIFY(save.nameFilters.isEmpty());
    QVERIFY(save.confirmOverwrite);
    QFile saved(f.path(QStringLiteral("setup.ini")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(saved.readAll());
    // Each key is checked as a substring of the saved text. On failure the whole file is printed.
    for (const char *line : {"Modello=Q4", "Binning=3", "Focale=2000.5", "Apertura=250"})
        QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));

    // Moves every field away from the saved values, so the checks after Load prove that the file
    // restored them.
    form.StringGrid1->setCurrentCell(0, 0);
    form.UpDown1->setPosition(1);
    form.NumberBox5->setValue(100);
    f.scripted.fileAnswers << f.path(QStringLiteral("setup.ini"));
    form.Load1->trigger();
    const FileDialogOptions open = f.scripted.fileDialogs.last();
    // The open dialog is given no title, unlike the save dialog.
    QCOMPARE(open.title, QString());
    QCOMPARE(open.defaultSuffix, QStringLiteral("ini"));
    QCOMPARE(open.initialFolder, f.dir.path());
    QCOMPARE(open.nameFilters, QStringList{QStringLiteral("All Files (*.ini)")});
    QCOMPARE(shownSensor(form), QStringLiteral("Delta Q4"));
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("3"));
    QCOMPARE(form.NumberBox5->value(), 2000.5);
    QCOMPARE(fieldText(form, "NumberBox6"), QStringLiteral("250"));

    // "Save as Default" then "Load default" restores the same set-up.
    form.Savedefault->trigger();
    // The default configuration lands in the same folder as the file dialogs, under the fixed name
    // _Default.ini.
    QVERIFY(QFile::exists(f.path(QStringLiteral("_Default.ini"))));
    // Changes sensor and binning again, so Load default has something to restore.
    form.StringGrid1->setCurrentCell(0, 0);
    form.UpDown1->setPosition(1);
    form.Loaddefault1->trigger();
    QCOMPARE(shownSensor(form), QStringLiteral("Delta Q4"));
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("3"));

    // A cancelled dialog does nothing.
    form.Load1->trigger();
    QCOMPARE(shownSensor(form), QStringLiteral("Delta Q4"));
    // A cancelled load must also show no error text.
    QVERIFY(f.scripted.texts(QStringLiteral("error")).isEmpty());
}

void TestMainWindowMenus::loadConfiguration_data()
{
    QTest::addColumn<QString>("ini"); // empty: no such file
    QTest::addColumn<int>("technology"); // the user's filter before the load
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("binning");
    QTest::addColumn<QString>("focal");
    QTest::addColumn<QString>("aperture");

    // Template for the rows below: %1 model, %2 binning, %3 focal length, %4 aperture.
    const QString ini = QStringLiteral("[Sensore]\nModello=%1\nBinning=%2\n[Telescopio]\nFocale=%3\nApertura=%4\n");
    // Two manufacturers list a model "Dup", and the later one in the list wins. The binning, focal
    // length and aperture rows expect clamping: 9 becomes 4, 0 becomes 1, focal 0 becomes 1 and
    // 50000 becomes 40000, and an aperture of 5000 becomes 2000.
    QTest::newRow("model held twice: the later") << ini.arg("Dup").arg(2).arg(800).arg(100) << 0 << "Gamma Dup"
                                                 << "2" << "800" << "100";
    // Filter 1 hides A9 before the load. The load clears the filters, so the sensor is found and
    // shown anyway.
    QTest::newRow("sensor hidden by a filter") << ini.arg("A9").arg(1).arg(800).arg(100) << 1 << "Alpha A9" << "1"
                                               << "800" << "100";
    QTest::newRow("unknown model: first sensor") << ini.arg("Nope").arg(1).arg(800).arg(100) << 0 << "Alpha A1"
                                                 << "1" << "800" << "100";
    QTest::newRow("binning above 4") << ini.arg("A2").arg(9).arg(800).arg(100) << 0 << "Alpha A2" << "4" << "800"
                                     << "100";
    QTest::newRow("binning below 1") << ini.arg("A2").arg(0).arg(800).arg(100) << 0 << "Alpha A2" << "1" << "800"
                                     << "100";
    QTest::newRow("focal length 0") << ini.arg("A2").arg(1).arg(0).arg(100) << 0 << "Alpha A2" << "1" << "1"
                                    << "100";
    QTest::newRow("focal length 50000") << ini.arg("A2").arg(1).arg(50000).arg(100) << 0 << "Alpha A2" << "1"
                                        << "40000" << "100";
    QTest::newRow("aperture 5000") << ini.arg("A2").arg(1).arg(800).arg(5000) << 0 << "Alpha A2" << "1" << "800"
                                   << "2000";
    // An empty ini means no file is written, and the load falls back to the built-in set-up.
    QTest::newRow("missing file: defaults") << QString() << 0 << "Beta TC-211" << "1" << "1409" << "400";
}

void TestMainWindowMenus::loadConfiguration()
{
    QFETCH(QString, ini);
    QFETCH(int, technology);
    QFETCH(QString, shown);
    QFETCH(QString, binning);
    QFETCH(QString, focal);
    QFETCH(QString, aperture);

    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    // The path is queued even when no file was written, so the missing-file row loads a path that
    // does not exist.
    if (!ini.isEmpty())
        f.writeIni(QStringLiteral("c.ini"), ini);
    if (technology != 0)
        chooseFilter(form.ComboBox4, technology);

    f.scripted.fileAnswers << f.path(QStringLiteral("c.ini"));
    form.Load1->trigger();

    QCOMPARE(shownSensor(form), shown);
    QCOMPARE(fieldText(form, "NumberBox8"), binning);
    QCOMPARE(fieldText(form, "NumberBox5"), focal);
    QCOMPARE(fieldText(form, "NumberBox6"), aperture);
    // After any load every filter list is back at its first entry and the grid lists all seven
    // fixture sensors.
    for (QComboBox *list : {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4})
        QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(form.StringGrid1->rowCount(), 7);
    QVERIFY(f.scripted.texts(QStringLiteral("error")).isEmpty());
}

void TestMainWindowMenus::companionWindows_data()
{
    QTest::addColumn<QString>("item");
    // Expected position of the dialog relative to the top-left of the main window's frame.
    QTest::addColumn<QPoint>("offset"); // from the main window's frame
    QTest::newRow("Credits") << "Credits" << QPoint(0, 25);
    QTest::newRow("About") << "About" << QPoint(10, 10);
    QTest::newRow("Korvane update") << "Korvane_Update" << QPoint(5, 15);
}

void TestMainWindowMenus::companionWindows()
{
    QFETCH(QString, item);
    QFETCH(QPoint, offset);

    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    RecordingImageWindow imageWindow;
    QDialog credits, about, update;
    // Only the image window, credits and about go through setCompanionWindows. The update dialog
    // reaches the form through wireUpdateMenu.
    form.setCompanionWindows(&imageWindow, &credits, &about);
    const auto updateMenu = wireUpdateMenu(form, &imageWindow, &update);
    form.show();
    // Korvane_Update is the object name of the form action found by findChild below.
    QDialog *expected = item == "Credits" ? &credits : item == "About" ? &about : &update;
    bool ranModal = false;
    // The queued call runs only when an event loop turns, which here is the modal loop the menu
    // action starts. It records that the dialog was open, then accepts it so trigger() returns. If
    // trigger() returned without running a loop, ranModal would stay false.
    QMetaObject::invokeMethod(
        expected,
        [&] {
            ranModal = expected->isModal() || expected->isVisible();
            expected->accept();
        },
        Qt::QueuedConnection);
    form.findChild<QAction *>(item)->trigger();
    QVERIFY(ranModal);
    QCOMPARE(expected->pos(), form.frameGeometry().topLeft() + offset);
}

void TestMainWindowMenus::fovButtonAndExit()
{
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    RecordingImageWindow imageWindow;
    form.setCompanionWindows(&imageWindow, nullptr, nullptr);
    form.show();
    // The window starts minimized, so the button must restore it as well as show it.
    imageWindow.showMinimized();

    form.Button7->click();
    QVERIFY(imageWindow.isVisible());
    QVERIFY(!imageWindow.isMinimized());
    QVERIFY(!imageWindow.isModal());

    // Closing the image window alone leaves the main window running.
    imageWindow.close();
    QVERIFY(form.isVisible());

    // Reopens the image window, so Exit is checked closing both windows.
    form.Button7->click();
    // The spy must exist before Exit, and exactly one closed signal is expected.
    QSignalSpy closed(&form, &TForm1::closed);
    form.Exit1->trigger();
    QVERIFY(!imageWindow.isVisible());
    QVERIFY(!form.isVisible());
    QCOMPARE(closed.size(), 1);
}

void TestMainWindowMenus::updateMenuReloadsAndNotifies()
{
    LoopbackUpdateServer updateServer;
    // Nothing below can run without the loopback server listening.
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;

    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    RecordingImageWindow imageWindow;
    form.setCompanionWindows(&imageWindow, nullptr, nullptr);
    const auto updateMenu = wireUpdateMenu(form, &imageWindow, nullptr);

    // The served list is the seven fixture sensors plus one more, so a successful reload counts 8.
    QVector<sensore> more = fixtureSensors();
    more << makeSensor("Zeta", "Z1", 100, 100, 1, 1, "CCD");
    QByteArray content;
    for (const sensore &record : more)
        content += sensorrecord::encode(record);
    server.setBody("/Korvane/sensor.lst", content);
    // The images list is served as 440 zero bytes.
    server.setBody("/Korvane/images.lst", QByteArray(440, '\0'));

    form.UpdSensList->trigger();
    QCOMPARE(form.Label33->text(), QStringLiteral("[8 entries]"));
    // The new manufacturer sorts last in the manufacturer list.
    QCOMPARE(form.ComboBox1->itemText(form.ComboBox1->count() - 1), QStringLiteral("Zeta"));
    const QStringList messages = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    // The message ends with the counts before and after the update, separated by CRLF.
    QVERIFY2(messages.first().endsWith(QLatin1String("database: 7\r\nAfter Update: 8")), qPrintable(messages.first()));

    form.UpdateImages1->trigger();
    // Code 2 is the value the wired host passes to DallaForm1.
    QCOMPARE(imageWindow.lastNotice(), 2);
    // Proves the order of requests and that no others were made: sensor list first, then
    // images.lst, then images.wcs.
    QCOMPARE(server.requestLines(),
             QStringList({"GET /Korvane/sensor.lst HTTP/1.1", "GET /Korvane/images.lst HTTP/1.1",
                          "GET /Korvane/images.wcs HTTP/1.1"}));
}

QTEST_MAIN(TestMainWindowMenus)
#include "tst_mainwindowmenus.moc"
