// The image window driven as a user drives it: start-up, the picture
// catalogue with its download, the object search, the camera frame, the
// view and the pointer read-out.

#include "imagewindowfixture.h"
#include "loopbackupdateserver.h"
#include "numberbox.h"
#include "settings.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QLabel>
#include <QProcess>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QWheelEvent>

class TestImageWindow : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void startUpStopsAtTheFirstFailure_data();
    void startUpStopsAtTheFirstFailure();
    void catalogueEntry_data();
    void catalogueEntry();
    void missingEntryKeepsThePreviousScale();
    void infoLinesAreShownAsPlainText();
    void catalogueReloadNotice();
    void downloadFromServer();
    void failedDownloadLeavesNoFile();
    void downloadThatIsNotTheRecordsPictureKeepsNothing_data();
    void downloadThatIsNotTheRecordsPictureKeepsNothing();
    void placeholderNameIsNoCataloguePicture();
    void publishedServerServesCataloguePictures();
    void frameFollowsOpticsAndTurns();
    void frameFollowsEveryWayOfCheckingTheBoxes_data();
    void frameFollowsEveryWayOfCheckingTheBoxes();
    void offFramePassesPressesToThePicture();
    void wheelZoomAndDrag();
    void pointerReadoutAndCoordinates();
    void pictureWithoutPixels();
};

namespace {

void sendWheel(QWidget *target, int delta)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Mouse events through the window, so that they reach whatever control lies
// under the point, as a user's do.
QPoint inWindow(TForm2 &w, QPoint inBox)
{
    return w.ui.ScrollBox1->mapTo(&w, inBox);
}

} // namespace

void TestImageWindow::startUp()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();

    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.windowTitle(), QStringLiteral("Image FOV"));
    QCOMPARE(w.minimumSize(), QSize(450, 400));
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 1.000"));
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV ('): 17.1x12.8"));
    QCOMPARE(w.statusText(3), QString());
    QCOMPARE(w.Image1->geometry(), QRect(0, 94, 738, 554));
    QCOMPARE(w.ui.Label16->text(), QStringLiteral("30.0x20.0 (')"));
    QCOMPARE(f.images().form().ListBox1->count(), 1);
    QVERIFY(!f.images().form().Button3->isEnabled());
    QVERIFY(!w.ui.CheckBox1->isChecked());
    QVERIFY(!w.ui.CheckBox2->isEnabled());
    QVERIFY(!w.ui.Button5->isEnabled());
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.Objects.MessierTable.at(30).Number, 31);

    // The frame is placed in the middle although it is off: 30' x 20' on
    // 1024 x 768 pixels at 1"/px shown 738 x 554 is 1297 x 866.
    QCOMPARE(w.PaintBox1->pos(), QPoint(-280, -62));
    QVERIFY(!w.PaintBox1->isEnabled());

    QStringList pages;
    for (int i = 0; i < w.ui.SelectImgSource->count(); ++i)
        pages << w.ui.SelectImgSource->widget(i)->objectName() + QLatin1Char('=') + w.ui.SelectImgSource->tabText(i);
    QCOMPARE(pages, QStringList({"Images=Images", "TabSheet4=Sun", "TabSheet1=Moon", "TabSheet2=Sol.Sys.",
                                 "SkyView=Surveys", "TabSheet3=Sky Maps"}));
    QCOMPARE(w.ui.SelectImgSource->currentIndex(), 0);

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(800, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect workArea = w.screen()->availableGeometry();
    QCOMPARE(w.maximumSize(), QSize(workArea.width() + 7, workArea.height() + 7));
    QCOMPARE(w.ui.ScrollBox1->geometry(), QRect(257, 8, 800 - 261, 600 - 33));
}

void TestImageWindow::startUpStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("messierLoaded");
    QTest::addColumn<bool>("objectsLoaded");
    QTest::addColumn<QString>("resolution");

    QTest::newRow("fov.jpg") << "fov.jpg" << 0 << false << false << QString();
    QTest::newRow("images.lst") << "images.lst" << 0 << false << false << "Image Resol. 1024x768";
    // The Messier table read before the missing file stays.
    QTest::newRow("ngc.lst") << "ngc.lst" << 1 << true << false << "Image Resol. 1024x768";
}

void TestImageWindow::startUpStopsAtTheFirstFailure()
{
    QFETCH(QString, missing);
    QFETCH(int, listed);
    QFETCH(bool, messierLoaded);
    QFETCH(bool, objectsLoaded);
    QFETCH(QString, resolution);

    ImageWindowFixture f;
    f.writeAll();
    QVERIFY(QFile::remove(f.path(missing)));
    TForm2 &w = f.open();

    const QStringList errors = f.scripted.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(missing), qPrintable(errors.first()));
    // Every missing file is said to be missing, the picture as the lists.
    QVERIFY2(errors.first().contains(QLatin1String("Cannot open file")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QLatin1String("No such file")), qPrintable(errors.first()));
    QCOMPARE(f.scripted.shown.size(), 1);
    QCOMPARE(f.images().form().ListBox1->count(), listed);
    QCOMPARE(w.Objects.MessierTable.at(30).Number == 31, messierLoaded);
    QCOMPARE(w.Objects.NgcTable.at(223).Designation == QLatin1String(" 224"), objectsLoaded);
    QCOMPARE(w.statusText(0), resolution);
    // The last step, placing the frame, did not run; the window still works.
    QCOMPARE(w.PaintBox1->pos(), QPoint(358, 358));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 1.000"));
}

void TestImageWindow::catalogueEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("downloadEnabled");
    QTest::addColumn<QString>("downloadCaption");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("message");

    const QString already = QStringLiteral("Image Already Downloaded");
    const QString download = QStringLiteral("Download Image From Server");
    QTest::newRow("present") << 0 << false << already << "Image Resol. 1800x1800" << "Arcsec/pix. 2.000"
                             << "Author of M 31" << QString();
    QTest::newRow("one byte off its digest") << 1 << true << download << "Image Resol. 1024x768"
                                             << "Arcsec/pix. 1.000" << "Author of Off" << QString();
    QTest::newRow("lower-case digest") << 2 << true << download << "Image Resol. 1024x768" << "Arcsec/pix. 1.000"
                                       << "Author of Lower" << QString();
    QTest::newRow("name with a path") << 3 << false << download << "Image Resol. 1024x768" << "Arcsec/pix. 1.000"
                                      << "Author of Escape"
                                      << "message: The picture of Escape cannot be shown or downloaded: "
                                         "the picture name holds a path separator.";
    QTest::newRow("first of two duplicates shows the later") << 4 << false << already << "Image Resol. 1800x1800"
                                                             << "Arcsec/pix. 3.000" << "second" << QString();
    QTest::newRow("second duplicate") << 5 << false << already << "Image Resol. 1800x1800" << "Arcsec/pix. 3.000"
                                      << "second" << QString();
}

void TestImageWindow::catalogueEntry()
{
    QFETCH(int, row);
    QFETCH(bool, downloadEnabled);
    QFETCH(QString, downloadCaption);
    QFETCH(QString, resolution);
    QFETCH(QString, scale);
    QFETCH(QString, author);
    QFETCH(QString, message);

    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    QByteArray off = m31;
    off[off.size() / 2] = char(off[off.size() / 2] ^ 1);
    f.write(QStringLiteral("off.jpg"), off);
    f.write(QStringLiteral("lower.jpg"), m31);
    imgdata first = makeEntry(QStringLiteral("absent"), QStringLiteral("Dup"), 5.0, md5Upper(m31));
    first.author = QStringLiteral("first");
    imgdata second = makeEntry(QStringLiteral("m31"), QStringLiteral("Dup"), 3.0, md5Upper(m31));
    second.author = QStringLiteral("second");
    f.writeCatalogue({makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(m31)),
                      makeEntry(QStringLiteral("off"), QStringLiteral("Off"), 2.0, md5Upper(m31)),
                      makeEntry(QStringLiteral("lower"), QStringLiteral("Lower"), 2.0, md5Upper(m31).toLower()),
                      makeEntry(QStringLiteral("../m31"), QStringLiteral("Escape"), 2.0, md5Upper(m31)),
                      first, second});
    TForm2 &w = f.open();
    QCOMPARE(f.images().form().ListBox1->count(), 6);
    QCOMPARE(f.images().form().ListBox1->item(4)->text(), QStringLiteral("Dup"));

    f.choose(row);
    QCOMPARE(f.images().form().Button3->isEnabled(), downloadEnabled);
    QCOMPARE(f.images().form().Button3->text(), downloadCaption);
    QCOMPARE(w.statusText(0), resolution);
    QCOMPARE(w.statusText(1), scale);
    QCOMPARE(w.ui.Label2->text(), author);
    QCOMPARE(w.ui.Label6->text(), QStringLiteral("Camera\r\nOptics\r\nMount"));
    QCOMPARE(w.ui.Label8->text(), QStringLiteral("10x300s\r\nPixInsight"));
    QCOMPARE(f.scripted.shown, message.isEmpty() ? QStringList() : QStringList{message});
    // The picture takes the fitted view's shape.
    QCOMPARE(w.Image1->width(), 738);
    QVERIFY(!w.CurrentImage.HasSkyCoordinates);

    if (row == 3) {
        // Pressing the button anyway requests nothing and writes nothing.
        f.images().form().Button3->setEnabled(true);
        f.images().form().Button3->click();
        QCOMPARE(f.scripted.shown.size(), 2);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("m31.jpg.part"))));
    }
}

// A record's texts are outside data: markup in them shows as typed, and a
// picture it names is never read (an <img> of /dev/zero would read forever).
void TestImageWindow::infoLinesAreShownAsPlainText()
{
    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    imgdata entry = makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(m31));
    entry.author = QStringLiteral("<img src=m31.jpg>");
    entry.ogg = QStringLiteral("<b>M 31</b>");
    f.writeCatalogue({entry});
    TForm2 &w = f.open();

    f.choose(0);

    QCOMPARE(w.ui.Label2->text(), entry.author);
    for (QLabel *label : {w.ui.Label2, w.ui.Label4, w.ui.Label6, w.ui.Label8, w.ui.Label10})
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestImageWindow::missingEntryKeepsThePreviousScale()
{
    ImageWindowFixture f;
    f.writeAll();
    f.writeCatalogue({makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(jpegOf(1800, 1800))),
                      makeEntry(QStringLiteral("gone"), QStringLiteral("Gone"), 9.0, QStringLiteral("00"))});
    TForm2 &w = f.open();
    f.choose(0);
    f.choose(1);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV ('): 34.1x25.6"));
    QCOMPARE(w.ui.Label4->text(), QStringLiteral("Gone"));
}

void TestImageWindow::catalogueReloadNotice()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.writeCatalogue({makeEntry(QStringLiteral("a"), QStringLiteral("A"), 1, {}),
                      makeEntry(QStringLiteral("b"), QStringLiteral("B"), 1, {})});
    for (int ignored : {0, 3, -1}) {
        w.DallaForm1(ignored, f.optics);
        QCOMPARE(f.images().form().ListBox1->count(), 1);
    }
    w.DallaForm1(2, f.optics);
    QCOMPARE(f.images().form().ListBox1->count(), 2);

    // A catalogue that cannot be read keeps the list as it was.
    QVERIFY(QFile::remove(f.path(QStringLiteral("images.lst"))));
    w.DallaForm1(2, f.optics);
    QCOMPARE(f.images().form().ListBox1->count(), 2);
    QCOMPARE(f.images().CatalogueLastIndex(), 1);
    QCOMPARE(f.scripted.texts(QStringLiteral("error")).size(), 1);
}

void TestImageWindow::downloadFromServer()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;

    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    server.setBody(QStringLiteral("/Korvane/m31.jpg"), m31);
    TForm2 &w = f.open();

    f.choose(0);
    QVERIFY(f.images().form().Button3->isEnabled());
    f.images().form().Button3->click();
    QCOMPARE(server.requestLines(), QStringList{"GET /Korvane/m31.jpg HTTP/1.1"});
    QCOMPARE(f.scripted.shown, QStringList{"message: Image M 31 Andromeda file m31\r\n  Succesfully Downloaded !"});
    QCOMPARE(QFile(f.path(QStringLiteral("m31.jpg"))).size(), qint64(m31.size()));
    QVERIFY(!f.images().form().Button3->isEnabled());
    QCOMPARE(f.images().form().ListBox1->currentRow(), -1);
    QVERIFY(f.images().CatalogueImages[0].presente);
    // the view still shows the placeholder until the entry is chosen again
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    f.choose(0);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
}

void TestImageWindow::failedDownloadLeavesNoFile()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;

    ImageWindowFixture f;
    f.writeAll();
    QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    server.setDropMidBody(QStringLiteral("/Korvane/m31.jpg"), QByteArray(1000, 'x'), 50000);
    TForm2 &w = f.open();
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);

    f.choose(0);
    f.images().form().Button3->click();
    const QStringList messages = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].startsWith(QLatin1String("Error downloading file: ")), qPrintable(messages[0]));
    QCOMPARE(messages[1], QStringLiteral("Image NOT Downloaded, Error  !"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QVERIFY(f.images().form().Button3->isEnabled());
}

// The record carries its picture's MD5: a 200 reply with anything else
// (an error page, another picture, a cut picture) keeps no file.
void TestImageWindow::downloadThatIsNotTheRecordsPictureKeepsNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("HTML page") << QByteArray("<html><body>Service busy</body></html>");
    QTest::newRow("another picture") << jpegOf(1800, 1800, Qt::red);
    QTest::newRow("its first half") << jpegOf(1800, 1800).left(2000);
}

void TestImageWindow::downloadThatIsNotTheRecordsPictureKeepsNothing()
{
    QFETCH(QByteArray, body);
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    ImageWindowFixture f;
    f.writeAll();
    QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    updateServer.server.setBody(QStringLiteral("/Korvane/m31.jpg"), body);
    TForm2 &w = f.open();
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);

    f.choose(0);
    f.images().form().Button3->click();

    QCOMPARE(f.scripted.texts(QStringLiteral("message")),
             QStringList({"Error downloading file: the picture does not match its catalogue entry",
                          "Image NOT Downloaded, Error  !"}));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    QVERIFY(!f.images().CatalogueImages[0].presente);
    QVERIFY(f.images().form().Button3->isEnabled());
}

// A record named after the placeholder is no catalogue picture: choosing it
// neither shows it as present nor offers to download over fov.jpg.
void TestImageWindow::placeholderNameIsNoCataloguePicture()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    ImageWindowFixture f;
    f.writeAll();
    const QByteArray placeholder = jpegOf(1024, 768, Qt::darkGray);
    f.writeCatalogue({makeEntry(QStringLiteral("fov"), QStringLiteral("Fov"), 2.0, md5Upper(placeholder))});
    updateServer.server.setBody(QStringLiteral("/Korvane/fov.jpg"), "<html>not a picture</html>");
    TForm2 &w = f.open();

    f.choose(0);
    f.images().form().Button3->click();

    QVERIFY(!f.images().CatalogueImages[0].presente);
    QVERIFY(!f.images().form().Button3->isEnabled());
    QCOMPARE(f.scripted.texts(QStringLiteral("message")),
             QStringList{"The picture of Fov cannot be shown or downloaded: the picture name is that of the "
                         "program's own placeholder."});
    QCOMPARE(updateServer.server.requestLines(), QStringList());
    QFile file(f.path(QStringLiteral("fov.jpg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), placeholder);
}

void TestImageWindow::publishedServerServesCataloguePictures()
{
    // A build folder holding the shipped catalogue with one of its pictures,
    // published as the update server's tree.
    const QDir program(QStringLiteral(KORVANE_PROGRAM_DIR));
    QTemporaryDir build, out;
    QVERIFY(QFile::copy(KORVANE_BINARY_DIR "/korvane-release.txt", build.filePath("korvane-release.txt")));
    QVERIFY(QDir(build.path()).mkdir("korvane"));
    for (const QString name : {"images.lst", "m31.jpg", "sensor.lst", "korvane"})
        QVERIFY2(QFile::copy(program.filePath(name), build.filePath("korvane/" + name)), qPrintable(name));
    QProcess publish;
    publish.start("sh", {KORVANE_SOURCE_DIR "/tools/publish", out.path(), build.path()});
    QVERIFY(publish.waitForFinished(120000));
    QVERIFY2(publish.exitCode() == 0, publish.readAllStandardError().constData());

    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;
    const QDir tree(out.filePath("Korvane"));
    for (const QString &name : tree.entryList(QDir::Files)) {
        QFile file(tree.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        server.setBody("/Korvane/" + name, file.readAll());
    }

    // The program folder without the picture.
    ImageWindowFixture f;
    for (const QString name : {"images.lst", "fov.jpg", "messier.lst", "ngc.lst"})
        QVERIFY(QFile::copy(program.filePath(name), f.path(name)));
    TForm2 &w = f.open();
    QCOMPARE(f.scripted.shown, QStringList());
    const int k = int(std::find_if(f.images().CatalogueImages.cbegin(), f.images().CatalogueImages.cend(),
                                   [](const imgdata &r) { return r.nomefile == QLatin1String("m31"); })
                      - f.images().CatalogueImages.cbegin());
    QVERIFY(k < f.images().CatalogueImages.size());
    QVERIFY(!f.images().CatalogueImages[k].presente);
    f.choose(k);
    f.images().form().Button3->click();
    QCOMPARE(server.requestLines(), QStringList{"GET /Korvane/m31.jpg HTTP/1.1"});
    QVERIFY(f.images().CatalogueImages[k].presente);
    f.choose(k);
    QCOMPARE(f.images().form().Button3->text(), QStringLiteral("Image Already Downloaded"));
}

void TestImageWindow::frameFollowsOpticsAndTurns()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0); // 1800 x 1800 at 2"/px, shown 738 x 738

    // Off: the notice writes the texts and draws nothing.
    w.DallaForm1(1, CameraOpticsData{400, 200});
    QCOMPARE(w.ui.Label16->text(), QString::fromUtf8("6.67x3.33 (°)"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    QVERIFY(!w.PaintBox1->isEnabled());

    w.DallaForm1(1, CameraOpticsData{30, 20});
    w.ui.CheckBox1->click();
    QVERIFY(w.ui.CheckBox2->isEnabled());
    QVERIFY(w.ui.Button5->isEnabled());
    QVERIFY(w.PaintBox1->isEnabled());
    QCOMPARE(w.PaintBox1->size(), QSize(369, 246));
    w.ui.Button5->click();
    QCOMPARE(w.PaintBox1->pos(), QPoint(184, 248));

    // Every change of the optics reaches the frame; other codes do nothing.
    const CameraOpticsData larger{60, 40};
    w.DallaForm1(0, larger);
    w.DallaForm1(3, larger);
    QCOMPARE(w.PaintBox1->size(), QSize(369, 246));
    w.DallaForm1(1, larger);
    QCOMPARE(w.PaintBox1->size(), QSize(738, 492));
    QCOMPARE(w.ui.Label16->text(), QStringLiteral("60.0x40.0 (')"));

    // A quarter turn about the top-left corner.
    w.ui.CheckBox2->click();
    QCOMPARE(w.PaintBox1->size(), QSize(492, 738));
    QCOMPARE(w.PaintBox1->pos(), QPoint(184, 248));
    QCOMPARE(w.ui.Label16->text(), QStringLiteral("40.0x60.0 (')"));
    w.ui.Button5->click();
    QCOMPARE(w.PaintBox1->pos(), QPoint(123, 2));

    // Switched off: rotate and centre are disabled, their state kept.
    w.ui.CheckBox1->click();
    QVERIFY(!w.ui.CheckBox2->isEnabled());
    QVERIFY(w.ui.CheckBox2->isChecked());
    QVERIFY(!w.ui.Button5->isEnabled());
    QVERIFY(!w.PaintBox1->isEnabled());
}

void TestImageWindow::frameFollowsEveryWayOfCheckingTheBoxes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("keyboard") << "keyboard";
    QTest::newRow("screen reader's Toggle") << "accessible";
    QTest::newRow("program") << "program";
}

// The mouse and the keyboard send clicked; a screen reader's Toggle and the
// program only change the state. The window follows the state.
void TestImageWindow::frameFollowsEveryWayOfCheckingTheBoxes()
{
    QFETCH(QString, how);
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.choose(0); // 1800 x 1800 at 2"/px, shown 738 x 738
    w.DallaForm1(1, CameraOpticsData{30, 20});

    const auto flip = [&](QCheckBox *box) {
        if (how == QLatin1String("mouse")) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        } else if (how == QLatin1String("keyboard")) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else if (how == QLatin1String("accessible")) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(box);
            QVERIFY(face && face->actionInterface());
            QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            box->setChecked(!box->isChecked());
        }
    };

    flip(w.ui.CheckBox1);
    QVERIFY(w.ui.CheckBox1->isChecked());
    QVERIFY(w.ui.CheckBox2->isEnabled());
    QVERIFY(w.ui.Button5->isEnabled());
    QVERIFY(w.PaintBox1->isOn());
    QCOMPARE(w.PaintBox1->size(), QSize(369, 246));

    flip(w.ui.CheckBox2);
    QVERIFY(w.ui.CheckBox2->isChecked());
    QCOMPARE(w.PaintBox1->size(), QSize(246, 369));
    QCOMPARE(w.ui.Label16->text(), QStringLiteral("20.0x30.0 (')"));

    flip(w.ui.CheckBox1);
    QVERIFY(!w.ui.CheckBox1->isChecked());
    QVERIFY(!w.ui.CheckBox2->isEnabled());
    QVERIFY(!w.ui.Button5->isEnabled());
    QVERIFY(!w.PaintBox1->isOn());
}

void TestImageWindow::offFramePassesPressesToThePicture()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWindow *window = w.windowHandle();

    // The frame lies over the picture but is off.
    w.PaintBox1->setGeometry(300, 300, 166, 155);
    const QPoint frameCentre = w.PaintBox1->geometry().center();
    const QPoint start = w.Image1->pos();
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(w, frameCentre));
    QTest::mouseMove(window, inWindow(w, frameCentre + QPoint(30, 20)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(w, frameCentre + QPoint(30, 20)));
    QCOMPARE(w.Image1->pos(), start + QPoint(30, 20));

    // Switched on, the same press drags the frame and leaves the picture.
    w.ui.CheckBox1->click();
    const QPoint frameStart = w.PaintBox1->pos();
    const QPoint grab = w.PaintBox1->geometry().topLeft() + QPoint(5, 5);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(w, grab));
    QTest::mouseMove(window, inWindow(w, grab + QPoint(-40, 10)));
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(w, grab + QPoint(-40, 10)));
    QCOMPARE(w.PaintBox1->pos(), frameStart + QPoint(-40, 10));
    QCOMPARE(w.Image1->pos(), start + QPoint(30, 20));
}

void TestImageWindow::wheelZoomAndDrag()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    f.choose(0);
    w.ui.CheckBox1->click();
    w.ui.Button5->click();
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
    QCOMPARE(w.PaintBox1->geometry(), QRect(184, 248, 369, 246));

    sendWheel(w.ui.ScrollBox1, 120);
    QCOMPARE(w.Image1->geometry(), QRect(-74, -72, 886, 886));
    // the frame keeps its centre and takes the new scale
    QCOMPARE(w.PaintBox1->geometry(), QRect(147, 223, 443, 295));
    sendWheel(w.ui.ScrollBox1, -120);
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));

    // To the largest size and a step more: nothing changes.
    for (int i = 0; i < 30; ++i)
        sendWheel(w.ui.ScrollBox1, 120);
    QCOMPARE(w.Image1->width(), 9478);
    w.Button4Click();
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));

    // A right press does not drag; "Center Image" at the box's middle plus
    // (41, 5) leaves the picture where it is.
    w.Image1MouseDown(Qt::RightButton, QPoint(10, 10));
    w.Image1MouseMove(QPoint(50, 50));
    QCOMPARE(w.Image1->pos(), QPoint(0, 2));
    w.CenterImageAt(QPoint(369 + 41, 371 + 5));
    QCOMPARE(w.Image1->pos(), QPoint(0, 2));
    w.CenterImageAt(QPoint(100, 100));
    QCOMPARE(w.Image1->pos(), QPoint(310, 278));

    // "Center Image" from the popup menu centres the point the menu was
    // opened on, wherever the pointer is when the item is chosen.
    w.Button4Click();
    const QPoint onPicture = w.Image1->mapFrom(w.ui.ScrollBox1, QPoint(100, 100));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onPicture, w.Image1->mapToGlobal(onPicture));
    QApplication::sendEvent(w.Image1, &rightClick);
    QVERIFY(w.PopupMenu1->isVisible());
    QCursor::setPos(w.PopupMenu1->geometry().center());
    w.Center1->trigger();
    w.PopupMenu1->hide();
    QCOMPARE(w.Image1->pos(), QPoint(310, 278));
}

void TestImageWindow::pointerReadoutAndCoordinates()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();

    SourcePicture survey;
    survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
    survey.picture.fill(Qt::black);
    survey.scaleArcsecPerPixel = 2.0;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = 83.625;
    survey.centreDecDeg = 22.017;
    survey.info.author = QStringLiteral("DSS");
    w.showSourcePicture(survey);
    QCOMPARE(w.Image1->geometry(), QRect(0, 2, 738, 738));
    QCOMPARE(w.statusText(2), QString::fromUtf8("Image FOV (°): 1.00x1.00"));
    QCOMPARE(w.ui.Label2->text(), QStringLiteral("DSS"));
    QVERIFY(w.SetCoordinate1->isEnabled());

    w.Image1MouseMove(QPoint(0, 0));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.611 / +22.517 738"));
    w.Image1MouseLeave();
    QCOMPARE(w.statusText(3), QString());

    // "Get RA/Dec Coordinates" hands the last pointer position to the page in front.
    QSignalSpy taken(&w, &TForm2::skyPositionTaken);
    w.ui.SelectImgSource->setCurrentIndex(4);
    w.SetCoordinate1->trigger();
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.at(0).at(0).value<QWidget *>(), w.ui.SkyView);
    QVERIFY(qAbs(taken.at(0).at(1).toDouble() - 84.1643 / 15) < 1e-5);
    QCOMPARE(taken.at(0).at(2).toDouble(), 22.517);

    // While dragging the panel keeps its text.
    w.Image1MouseMove(QPoint(369, 369));
    w.Image1MouseDown(Qt::LeftButton, QPoint(369, 369));
    w.Image1MouseMove(QPoint(300, 300));
    QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 5.575 / +22.017 738"));
    w.Image1MouseUp();

    // A catalogue picture has no sky coordinates.
    f.choose(0);
    QVERIFY(!w.SetCoordinate1->isEnabled());
    w.Image1MouseMove(QPoint(10, 10));
    QCOMPARE(w.statusText(3), QString());
}

void TestImageWindow::pictureWithoutPixels()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    w.ui.CheckBox1->click();
    const QRect before = w.Image1->geometry();

    SourcePicture empty;
    empty.fitView = false;
    empty.sky = SourcePicture::Sky::Centre;
    w.showSourcePicture(empty);
    // The view keeps its place and size; the picture is described as empty
    // and the frame has no size.
    QCOMPARE(w.Image1->geometry(), before);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 0x0"));
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV (\"): 0.0x0.0"));
    QCOMPARE(w.PaintBox1->size(), QSize(0, 0));
    w.Button5Click();
    QCOMPARE(w.PaintBox1->pos(), QPoint(369, 371));
    w.Image1MouseMove(QPoint(10, 10));
    QVERIFY(w.statusText(3).startsWith(QLatin1String("Pointer RA/Dec. ")));
    w.ScrollBox1MouseWheel(120);
    QCOMPARE(w.Image1->width(), int(std::nearbyint(before.width() * 1.2)));
}

QTEST_MAIN(TestImageWindow)
#include "tst_imagewindow.moc"
