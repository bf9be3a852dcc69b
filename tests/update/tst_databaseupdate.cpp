/*
 * Drives UpdateSensorDatabase and UpdateImageDatabase against a loopback HTTPS server whose
 * replies each test scripts per path. The working directory moves into a fresh temporary folder
 * per test, because the refresh writes sensor.lst, images.lst and images.wcs by relative name.
 * ScriptedDialogs collects the messages shown, so tests check both the files left behind and the
 * exact dialog sequence, including where callbacks fall in it. initTestCase trusts the test
 * certificate and points the installed Settings at the server; cleanupTestCase restores the
 * earlier Settings.
 */
#include "databaseupdate.h"
#include "loopbackserver.h"
#include "scripteddialogs.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The refresh of sensor.lst and images.lst from the update server (a loopback
// HTTPS server here) into the working directory.
class TestDatabaseUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void sensorRefreshReportsBothCounts_data();
    void sensorRefreshReportsBothCounts();
    void failedSensorRefreshKeepsTheOldFile_data();
    void failedSensorRefreshKeepsTheOldFile();
    void imageRefreshReportsBeforeTheCatalogueReloads();
    void failedImageRefreshCallsNothing();
    void imageRefreshWithoutImageWindow();
    void imageRefreshTakesTheCatalogueSky_data();
    void imageRefreshTakesTheCatalogueSky();

private:
    QByteArray fileBytes(const QString &name) const;
    void writeLocal(const QString &name, const QByteArray &bytes);

    // One server serves every test: replies set by setBody or setReply stay for later tests and
    // requestLines keeps growing, so tests slice it from a count taken beforehand.
    LoopbackServer m_server{LoopbackServer::Tls};
    Settings m_previousSettings;
    QString m_previousDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Size of one sensor record; the reload callback derives the database count as file size divided
// by it.
constexpr int SensorRecordSize = 616;

// Fills count records with i*7 % 251 for byte i, e.g. 0, 7, 14, and byte 36 back to 1, so every
// value fits a byte and a truncated or shifted file does not compare equal.
QByteArray records(int count)
{
    QByteArray bytes(count * SensorRecordSize, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

} // namespace

void TestDatabaseUpdate::initTestCase()
{
    // Trusted before the server starts, so the refresh's HTTPS requests to it can succeed.
    LoopbackServer::trustTestCertificate();
    QVERIFY(m_server.start());
    m_previousSettings = settings();
    Settings s;
    s.updateServer = m_server.host();
    installSettings(s);
}

void TestDatabaseUpdate::cleanupTestCase()
{
    installSettings(m_previousSettings);
    LoopbackServer::untrustTestCertificate();
}

// The refresh writes into the working directory: each test runs in a fresh one.
void TestDatabaseUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    // The refresh writes relative to the current directory, so switching here is what sends its
    // files into m_dir.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestDatabaseUpdate::cleanup()
{
    // The old directory is restored before the temporary one is deleted, so the process never sits
    // in a removed folder.
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

QByteArray TestDatabaseUpdate::fileBytes(const QString &name) const
{
    QFile file(m_dir->filePath(name));
    // An absent or unreadable file yields "<missing>", which no test expects, so it fails visibly
    // instead of reading as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestDatabaseUpdate::writeLocal(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TestDatabaseUpdate::sensorRefreshReportsBothCounts_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("150 then 162") << 150 << 162;
    QTest::newRow("identical file") << 150 << 150;
    // The server file holds zero records: the three old ones are replaced by an empty file and the
    // message reports After Update: 0.
    QTest::newRow("empty server file") << 3 << 0;
}

void TestDatabaseUpdate::sensorRefreshReportsBothCounts()
{
    QFETCH(int, before);
    QFETCH(int, after);
    writeLocal("sensor.lst", records(before));
    m_server.setBody("/Korvane/sensor.lst", records(after));
    const int requestsBefore = m_server.requestLines().size();
    ScriptedDialogs dialogs;
    // count stands for the loaded database: it returns before until the reload callback recounts
    // from the new file. For 150 then 162, the message therefore shows 150, read before the
    // download, and 162, read after the reload.
    int count = before;
    int reloads = 0;

    UpdateSensorDatabase([&] { return count; },
                         [&] {
                             ++reloads;
                             count = int(fileBytes("sensor.lst").size() / SensorRecordSize);
                             dialogs.shown << "reloaded";
                         });

    QCOMPARE(reloads, 1);
    QCOMPARE(fileBytes("sensor.lst"), records(after));
    // The reload runs before the success message, and the message carries both counts.
    QCOMPARE(dialogs.shown,
             (QStringList{"reloaded",
                          QStringLiteral("message: File successfully downloaded to:\r\nsensor.lst\r\n\r\n"
                                         "Previuos entries in sensor database: %1\r\nAfter Update: %2")
                              .arg(before)
                              .arg(after)}));
    QCOMPARE(m_server.requestLines().mid(requestsBefore),
             QStringList{"GET /Korvane/sensor.lst HTTP/1.1"});
}

void TestDatabaseUpdate::failedSensorRefreshKeepsTheOldFile_data()
{
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<QString>("firstMessage"); // prefix of the download routine's message

    LoopbackServer::Reply notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    LoopbackServer::Reply dropped;
    dropped.behaviour = LoopbackServer::Reply::DropMidBody;
    dropped.body = records(40);
    // The header promises 162 records while only 40 are sent before the connection drops, so the
    // download ends short.
    dropped.announcedLength = records(162).size();
    QTest::newRow("404") << notFound << "message: Error: Not Found";
    QTest::newRow("dropped mid-body") << dropped << "message: Error downloading file: ";
}

void TestDatabaseUpdate::failedSensorRefreshKeepsTheOldFile()
{
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(QString, firstMessage);
    writeLocal("sensor.lst", records(150));
    m_server.setReply("/Korvane/sensor.lst", serverReply);
    ScriptedDialogs dialogs;
    int reloads = 0;

    UpdateSensorDatabase([] { return 150; }, [&] { ++reloads; });

    QCOMPARE(reloads, 0);
    QCOMPARE(fileBytes("sensor.lst"), records(150));
    // Only sensor.lst may remain, hidden entries included, so a failed download leaves no partial
    // or temporary file beside it.
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"sensor.lst"});
    // The first message comes from the download routine and starts with its own error; the second
    // is the refresh's failure line.
    QCOMPARE(dialogs.shown.size(), 2);
    QVERIFY2(dialogs.shown[0].startsWith(firstMessage), qPrintable(dialogs.shown[0]));
    QCOMPARE(dialogs.shown[1], "message: Error .... Updated File not downloaded");
}

void TestDatabaseUpdate::imageRefreshReportsBeforeTheCatalogueReloads()
{
    writeLocal("images.lst", "old catalogue");
    m_server.setBody("/Korvane/images.lst", records(2).left(880));
    const int requestsBefore = m_server.requestLines().size();
    ScriptedDialogs dialogs;

    UpdateImageDatabase([&] { dialogs.shown << "catalogue changed"; });

    // The success message precedes the catalogue callback, and images.wcs is requested right after
    // images.lst.
    QCOMPARE(dialogs.shown, (QStringList{"message: File successfully downloaded to:\r\nimages.lst",
                                         "catalogue changed"}));
    QCOMPARE(fileBytes("images.lst"), records(2).left(880));
    QCOMPARE(m_server.requestLines().mid(requestsBefore),
             (QStringList{"GET /Korvane/images.lst HTTP/1.1", "GET /Korvane/images.wcs HTTP/1.1"}));
}

void TestDatabaseUpdate::failedImageRefreshCallsNothing()
{
    writeLocal("images.lst", "old catalogue");
    LoopbackServer::Reply notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    m_server.setReply("/Korvane/images.lst", notFound);
    ScriptedDialogs dialogs;
    int calls = 0;

    UpdateImageDatabase([&] { ++calls; });

    // After a failed catalogue download the callback is not called and the old images.lst keeps
    // its bytes.
    QCOMPARE(calls, 0);
    QCOMPARE(fileBytes("images.lst"), QByteArray("old catalogue"));
    QCOMPARE(dialogs.shown, (QStringList{"message: Error: Not Found",
                                         "message: Error .... Updated File not downloaded"}));
}

void TestDatabaseUpdate::imageRefreshWithoutImageWindow()
{
    m_server.setBody("/Korvane/images.lst", "new");
    ScriptedDialogs dialogs;

    // An empty callback is accepted: the catalogue is still saved and reported.
    UpdateImageDatabase({});

    QCOMPARE(fileBytes("images.lst"), QByteArray("new"));
    QCOMPARE(dialogs.shown, QStringList{"message: File successfully downloaded to:\r\nimages.lst"});
}

// Five images.wcs replies; only the complete, readable one replaces the old file. The huge body
// adds 1100 KiB of filler to a good file and is expected to be refused whole.
void TestDatabaseUpdate::imageRefreshTakesTheCatalogueSky_data()
{
    const QByteArray good = "file,width,height,crval1,crval2,crpix1,crpix2,cd1_1,cd1_2,cd2_1,cd2_2\n"
                            "m33,1024,1024,23.46,30.66,512.5,512.5,-0.00125,0,0,0.00125\n";
    QTest::addColumn<LoopbackServer::Reply>("reply");
    QTest::addColumn<QByteArray>("kept"); // images.wcs afterwards
    LoopbackServer::Reply published;
    published.body = good;
    QTest::newRow("published: replaces the old file") << published << good;
    LoopbackServer::Reply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    QTest::newRow("not published: the old file stays") << missing << QByteArray("old sky");
    LoopbackServer::Reply page;
    page.body = "<html>maintenance</html>";
    QTest::newRow("no readable line: the old file stays") << page << QByteArray("old sky");
    LoopbackServer::Reply cut;
    cut.body = good;
    cut.behaviour = LoopbackServer::Reply::DropMidBody;
    cut.announcedLength = good.size() + 100;
    QTest::newRow("cut short: the old file stays") << cut << QByteArray("old sky");
    LoopbackServer::Reply huge;
    huge.body = good + QByteArray(1100 * 1024, '#');
    QTest::newRow("past its cap: the old file stays") << huge << QByteArray("old sky");
}

// The catalogue's sky file comes quietly with the catalogue: whatever the
// server does with it, the user reads the same one message.
void TestDatabaseUpdate::imageRefreshTakesTheCatalogueSky()
{
    QFETCH(LoopbackServer::Reply, reply);
    QFETCH(QByteArray, kept);
    writeLocal("images.wcs", "old sky");
    m_server.setBody("/Korvane/images.lst", "new");
    m_server.setReply("/Korvane/images.wcs", reply);
    ScriptedDialogs dialogs;

    UpdateImageDatabase({});

    // Whatever the images.wcs reply was, the user sees only the one images.lst message.
    QCOMPARE(fileBytes("images.wcs"), kept);
    QCOMPARE(dialogs.shown, QStringList{"message: File successfully downloaded to:\r\nimages.lst"});
}

QTEST_GUILESS_MAIN(TestDatabaseUpdate)
#include "tst_databaseupdate.moc"
