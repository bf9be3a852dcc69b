// "Download Image From Server" of the image window's Images page against
// the update server played by a loopback server: the picture kept only when
// whole and the record's own, the placeholder's name refused, and a tree
// laid out by tools/publish serving the shipped catalogue's pictures.

#include "imagewindowfixture.h"
#include "loopbackupdateserver.h"

#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <algorithm>

// Each slot starts its own loopback update server and image window fixture, so no server bodies,
// files or messages carry over from one test to the next.
class TestCatalogueDownload : public QObject
{
    Q_OBJECT

private slots:
    void downloadFromServer();
    void failedDownloadLeavesNoFile();
    void downloadThatIsNotTheRecordsPictureKeepsNothing_data();
    void downloadThatIsNotTheRecordsPictureKeepsNothing();
    void placeholderNameIsNoCataloguePicture();
    void publishedServerServesCataloguePictures();
};

// The served bytes are the same jpegOf(1800, 1800) picture that the third test cuts short. The red
// picture is refused in that test. So the download is kept only when the bytes are this exact
// picture.
void TestCatalogueDownload::downloadFromServer()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;

    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    // Removing the picture that writeAll wrote makes record 0 absent, which is what enables
    // Button3. The QVERIFY also proves the file existed beforehand.
    QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    server.setBody(QStringLiteral("/Korvane/m31.jpg"), m31);
    TForm2 &w = f.open();

    f.choose(0);
    QVERIFY(f.images().form().Button3->isEnabled());
    f.images().form().Button3->click();
    // Exactly one request line means the click makes no retry and asks for no other path.
    QCOMPARE(server.requestLines(), QStringList{"GET /Korvane/m31.jpg HTTP/1.1"});
    QCOMPARE(f.scripted.shown, QStringList{"message: Image M 31 Andromeda file m31\r\n  Succesfully Downloaded !"});
    QCOMPARE(QFile(f.path(QStringLiteral("m31.jpg"))).size(), qint64(m31.size()));
    QVERIFY(!f.images().form().Button3->isEnabled());
    // After a successful download the list loses its selection. The view does not reload until the
    // entry is chosen again.
    QCOMPARE(f.images().form().ListBox1->currentRow(), -1);
    QVERIFY(f.images().CatalogueImages[0].presente);
    // the view still shows the placeholder until the entry is chosen again
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    f.choose(0);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1800x1800"));
}

// A reply that breaks off partway must leave the folder's file list unchanged: no partial or
// temporary file may remain beside the others.
void TestCatalogueDownload::failedDownloadLeavesNoFile()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;

    ImageWindowFixture f;
    f.writeAll();
    QVERIFY(QFile::remove(f.path(QStringLiteral("m31.jpg"))));
    server.setDropMidBody(QStringLiteral("/Korvane/m31.jpg"), QByteArray(1000, 'x'), 50000);
    TForm2 &w = f.open();
    // The snapshot is taken after open(), so files written while the window opens do not count as
    // leftovers of the download.
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);

    f.choose(0);
    f.images().form().Button3->click();
    const QStringList messages = f.scripted.texts(QStringLiteral("message"));
    // The failure gives two messages: first the error with its cause, then the summary line.
    QCOMPARE(messages.size(), 2);
    QVERIFY2(messages[0].startsWith(QLatin1String("Error downloading file: ")), qPrintable(messages[0]));
    QCOMPARE(messages[1], QStringLiteral("Image NOT Downloaded, Error  !"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    // The button stays enabled so the download can be tried again.
    QVERIFY(f.images().form().Button3->isEnabled());
}

// The record carries its picture's MD5: a 200 reply with anything else
// (an error page, another picture, a cut picture) keeps no file.
void TestCatalogueDownload::downloadThatIsNotTheRecordsPictureKeepsNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("HTML page") << QByteArray("<html><body>Service busy</body></html>");
    QTest::newRow("another picture") << jpegOf(1800, 1800, Qt::red);
    // This row keeps only the first 2000 bytes of the right picture, so it starts like the
    // record's picture but is not whole.
    QTest::newRow("its first half") << jpegOf(1800, 1800).left(2000);
}

void TestCatalogueDownload::downloadThatIsNotTheRecordsPictureKeepsNothing()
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

    // All three rows give the same mismatch message, so the check does not tell an HTML page from
    // a wrong or cut picture.
    QCOMPARE(f.scripted.texts(QStringLiteral("message")),
             QStringList({"Error downloading file: the picture does not match its catalogue entry",
                          "Image NOT Downloaded, Error  !"}));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
    // The record stays absent because nothing was kept.
    QVERIFY(!f.images().CatalogueImages[0].presente);
    QVERIFY(f.images().form().Button3->isEnabled());
}

// A record named after the placeholder is no catalogue picture: choosing it
// neither shows it as present nor offers to download over fov.jpg.
void TestCatalogueDownload::placeholderNameIsNoCataloguePicture()
{
    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    ImageWindowFixture f;
    f.writeAll();
    const QByteArray placeholder = jpegOf(1024, 768, Qt::darkGray);
    // The only record is named fov and carries the MD5 of the placeholder bytes, so an MD5 check
    // alone would accept fov.jpg. The final compare shows fov.jpg holds exactly these bytes.
    f.writeCatalogue({makeEntry(QStringLiteral("fov"), QStringLiteral("Fov"), 2.0, md5Upper(placeholder))});
    // The server offers a non-picture at fov's path. The empty request list below shows it is
    // never asked for.
    updateServer.server.setBody(QStringLiteral("/Korvane/fov.jpg"), "<html>not a picture</html>");
    TForm2 &w = f.open();

    f.choose(0);
    f.images().form().Button3->click();

    QVERIFY(!f.images().CatalogueImages[0].presente);
    QVERIFY(!f.images().form().Button3->isEnabled());
    QCOMPARE(f.scripted.texts(QStringLiteral("message")),
             QStringList{"The picture of Fov cannot be shown or downloaded: the picture name is that of the "
                         "program's own placeholder."});
    // The refusal happens before any network request is made.
    QCOMPARE(updateServer.server.requestLines(), QStringList());
    QFile file(f.path(QStringLiteral("fov.jpg")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), placeholder);
}

// This is an end-to-end check. A folder like a release build is published by tools/publish, and
// every file of the resulting Korvane folder is served. A program folder lacking m31.jpg must then
// fetch it by the path the download asks for.
void TestCatalogueDownload::publishedServerServesCataloguePictures()
{
    // A build folder holding the shipped catalogue with one of its pictures,
    // published as the update server's tree.
    const QDir program(QStringLiteral(KORVANE_PROGRAM_DIR));
    QTemporaryDir build, out;
    // The macro and the literal join at compile time into one path string.
    QVERIFY(QFile::copy(KORVANE_BINARY_DIR "/korvane-release.txt", build.filePath("korvane-release.txt")));
    QVERIFY(QDir(build.path()).mkdir("korvane"));
    for (const QString name : {"images.lst", "m31.jpg", "sensor.lst", "korvane"})
        QVERIFY2(QFile::copy(program.filePath(name), build.filePath("korvane/" + name)), qPrintable(name));
    QProcess publish;
    // The arguments are the output folder first, then the build folder.
    publish.start("sh", {KORVANE_SOURCE_DIR "/tools/publish", out.path(), build.path()});
    // The wait is 120000 ms. waitForFinished returns false on timeout, which fails the test.
    QVERIFY(publish.waitForFinished(120000));
    // On failure, the script's stderr becomes the test's message.
    QVERIFY2(publish.exitCode() == 0, publish.readAllStandardError().constData());

    LoopbackUpdateServer updateServer;
    QVERIFY(updateServer.start());
    LoopbackServer &server = updateServer.server;
    // Only top-level files of out/Korvane are loaded. Anything in subfolders is not served.
    const QDir tree(out.filePath("Korvane"));
    for (const QString &name : tree.entryList(QDir::Files)) {
        QFile file(tree.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        server.setBody("/Korvane/" + name, file.readAll());
    }

    // The program folder without the picture.
    ImageWindowFixture f;
    // messier.lst and ngc.lst are copied, but m31.jpg is not. This leaves the m31 record absent so
    // it can be downloaded.
    for (const QString name : {"images.lst", "fov.jpg", "messier.lst", "ngc.lst"})
        QVERIFY(QFile::copy(program.filePath(name), f.path(name)));
    TForm2 &w = f.open();
    // Opening must show no message with the shipped catalogue.
    QCOMPARE(f.scripted.shown, QStringList());
    // This is the index of the m31 record. std::find_if gives end when no record matches, which
    // makes k equal the size, and the next line catches that.
    const int k = int(std::find_if(f.images().CatalogueImages.cbegin(), f.images().CatalogueImages.cend(),
                                   [](const imgdata &r) { return r.nomefile == QLatin1String("m31"); })
                      - f.images().CatalogueImages.cbegin());
    QVERIFY(k < f.images().CatalogueImages.size());
    QVERIFY(!f.images().CatalogueImages[k].presente);
    f.choose(k);
    f.images().form().Button3->click();
    QCOMPARE(server.requestLines(), QStringList{"GET /Korvane/m31.jpg HTTP/1.1"});
    QVERIFY(f.images().CatalogueImages[k].presente);
    // Choosing the entry again refreshes Button3's text from the record's new state.
    f.choose(k);
    QCOMPARE(f.images().form().Button3->text(), QStringLiteral("Image Already Downloaded"));
}

QTEST_MAIN(TestCatalogueDownload)
#include "tst_cataloguedownload.moc"
