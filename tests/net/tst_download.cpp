#include "download.h"
#include "downloadobserver.h"
#include "filesizelimit.h"
#include "korvaneerror.h"
#include "loopbackserver.h"
#include "scripteddialogs.h"

#include <QBuffer>
#include <QImageReader>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <tuple>

using Script = std::function<void(LoopbackServer &)>;
Q_DECLARE_METATYPE(Script)

// The download routines against a loopback server, without widgets
// (QCoreApplication): no progress dialog, the same results.
class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void text_data();
    void text();
    void file_data();
    void file();
    void cutTransferNeverSucceeds_data();
    void cutTransferNeverSucceeds();
    void chunkedBodyArrivesWhole();
    void hostileReplies_data();
    void hostileReplies();
    void observerSeesEachDownloadAndCancels();
    void observerRunningTheEventLoopNeverMakesACutBodyWhole();
    void proxyVariables_data();
    void proxyVariables();
    void onlyWebSchemesAreFetched_data();
    void onlyWebSchemesAreFetched();
    void fullDiskKeepsTheOldFile();
    void missingFolderSendsNoRequest_data();
    void missingFolderSendsNoRequest();
    void serverThatNeverAnswersTimesOut();
    void untrustedCertificateIsAnOrdinaryError();
    void certificateOfAnotherHostIsRefused();
    void picture_data();
    void picture();
    void gifPicture_data();
    void gifPicture();
    void gifPictureErrorsReachTheCaller_data();
    void gifPictureErrorsReachTheCaller();

private:
    LoopbackServer m_https{LoopbackServer::Tls};
    LoopbackServer m_http{LoopbackServer::Plain};
};

namespace {

// A 1 x 1 GIF (Qt reads GIF but does not write it).
const QByteArray TinyGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

QByteArray jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

LoopbackServer::Reply reply(int status, const QByteArray &reason, const QByteArray &body = {})
{
    LoopbackServer::Reply r;
    r.status = status;
    r.reason = reason;
    r.body = body;
    return r;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The one message box a routine showed, or none for an empty `message`; a
// trailing '*' stands for the client's own, non-empty text.
void checkMessage(const ScriptedDialogs &dialogs, const QString &message)
{
    if (message.isEmpty()) {
        QCOMPARE(dialogs.shown, QStringList());
    } else if (message.endsWith('*')) {
        QCOMPARE(dialogs.shown.size(), 1);
        const QString prefix = "message: " + message.chopped(1);
        QVERIFY2(dialogs.shown[0].startsWith(prefix) && dialogs.shown[0].size() > prefix.size(),
                 qPrintable(dialogs.shown[0]));
    } else {
        QCOMPARE(dialogs.shown, QStringList{"message: " + message});
    }
}

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    LoopbackServer probe;
    probe.start();
    const quint16 port = probe.port();
    probe.close();
    return port;
}

} // namespace

void TestDownload::initTestCase()
{
    LoopbackServer::trustTestCertificate();
    QVERIFY(m_https.start());
    QVERIFY(m_http.start());
}

void TestDownload::cleanupTestCase()
{
    LoopbackServer::untrustTestCertificate();
}

void TestDownload::init()
{
    download::setTimeoutMs(60000);
    download::setDeadlineMs(60 * 60 * 1000);
}

// The status rule, redirects and the text decoding, over HTTPS.
void TestDownload::text_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text
    QTest::addColumn<int>("requests");

    QTest::newRow("200 with body") << "/t/body"
        << Script([](LoopbackServer &s) { s.setBody("/t/body", "0.98.37 20 Oct 2024\r\n"); })
        << true << "0.98.37 20 Oct 2024\r\n" << "" << 1;
    QTest::newRow("200 empty body") << "/t/empty"
        << Script([](LoopbackServer &s) { s.setBody("/t/empty", ""); }) << true << "" << "" << 1;
    QTest::newRow("query kept as built") << "/t/q?ra=10.5&dec=-3,2"
        << Script([](LoopbackServer &s) { s.setBody("/t/q?ra=10.5&dec=-3,2", "q"); })
        << true << "q" << "" << 1;
    QTest::newRow("Windows-1252 above 127") << "/t/ansi"
        << Script([](LoopbackServer &s) { s.setBody("/t/ansi", "\x80 caf\xe9 \x93x\x94 \xff"); })
        << true << QString::fromUtf8("\u20ac caf\u00e9 \u201cx\u201d \u00ff") << "" << 1;
    QTest::newRow("404 with its reason phrase") << "/t/missing"
        << Script([](LoopbackServer &) {}) << false << "" << "Error: Not Found" << 1;
    QTest::newRow("204 is a failure") << "/t/204"
        << Script([](LoopbackServer &s) { s.setReply("/t/204", reply(204, "No Content")); })
        << false << "" << "Error: No Content" << 1;
    QTest::newRow("407 by the status rule") << "/t/407"
        << Script([](LoopbackServer &s) {
               s.setReply("/t/407", reply(407, "Proxy Authentication Required", "<html/>"));
           })
        << false << "" << "Error: Proxy Authentication Required" << 1;
    QTest::newRow("server's own reason phrase") << "/t/503"
        << Script([](LoopbackServer &s) { s.setReply("/t/503", reply(503, "Gone Fishing", "x")); })
        << false << "" << "Error: Gone Fishing" << 1;
    QTest::newRow("301 then 302 followed") << "/t/moved"
        << Script([](LoopbackServer &s) {
               s.setRedirect("/t/moved", 301, "/t/moved2");
               s.setRedirect("/t/moved2", 302, s.url("/t/final"));
               s.setBody("/t/final", "final");
           })
        << true << "final" << "" << 3;
    QTest::newRow("redirect to a 404") << "/t/to404"
        << Script([](LoopbackServer &s) { s.setRedirect("/t/to404", 302, "/t/nothing"); })
        << false << "" << "Error: Not Found" << 2;
    QTest::newRow("five redirects followed") << "/t/five"
        << Script([](LoopbackServer &s) {
               s.setRedirectChain("/t/five", 5, "/t/five-end");
               s.setBody("/t/five-end", "five");
           })
        << true << "five" << "" << 6;
    QTest::newRow("a sixth redirect fails") << "/t/six"
        << Script([](LoopbackServer &s) {
               s.setRedirectChain("/t/six", 6, "/t/six-end");
               s.setBody("/t/six-end", "six");
           })
        << false << "" << "Error downloading : *" << 6;
    QTest::newRow("no redirect from HTTPS to HTTP") << "/t/down"
        << Script([](LoopbackServer &s) { s.setRedirect("/t/down", 302, "http://127.0.0.1:1/t"); })
        << false << "" << "Error downloading : Insecure redirect" << 1;
    QTest::newRow("connection dropped mid-body") << "/t/drop"
        << Script([](LoopbackServer &s) { s.setDropMidBody("/t/drop", "partial", 1000); })
        << false << "" << "Error downloading : *" << 1;
}

void TestDownload::text()
{
    QFETCH(QString, path);
    QFETCH(Script, script);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, requests);

    LoopbackServer server(LoopbackServer::Tls);
    QVERIFY(server.start());
    script(server);
    ScriptedDialogs dialogs;
    QString result = QStringLiteral("stale");

    QCOMPARE(DownloadText(server.url(path), result, BodyKind::MoonReply), ok);

    QCOMPARE(result, text);
    checkMessage(dialogs, message);
    QCOMPARE(server.requestLines().size(), requests);
    QCOMPARE(server.requestLines().first(), "GET " + path + " HTTP/1.1");
}

// The body replaces the target only after a complete 200 reply; anything
// else leaves the old file byte for byte and no temporary file behind.
void TestDownload::file_data()
{
    QTest::addColumn<bool>("directoryForm");
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text

    LoopbackServer::Reply dropped;
    dropped.behaviour = LoopbackServer::Reply::DropMidBody;
    dropped.body = QByteArray(5000, 'n');
    dropped.announcedLength = 100000;
    const QByteArray big(300000, 'b');

    QTest::newRow("200 replaces") << false << reply(200, "OK", big) << true << "";
    QTest::newRow("200 empty body") << false << reply(200, "OK") << true << "";
    QByteArray large(8 * 1024 * 1024, 'L');
    for (int i = 0; i < large.size(); i += 4093)
        large[i] = char(i % 251);
    QTest::newRow("200 larger than every buffer") << false << reply(200, "OK", large) << true << "";
    // The file is synced to disk in the background every few megabytes
    // while it is written; neither a whole body nor a cut one may suffer.
    QByteArray synced(20 * 1024 * 1024 + 333, 'S');
    for (int i = 0; i < synced.size(); i += 4099)
        synced[i] = char(i % 241);
    LoopbackServer::Reply droppedLate;
    droppedLate.behaviour = LoopbackServer::Reply::DropMidBody;
    droppedLate.body = synced;
    droppedLate.announcedLength = synced.size() + 1;
    QTest::newRow("200 synced in the background as it arrives")
        << false << reply(200, "OK", synced) << true << "";
    QTest::newRow("dropped after background syncs keeps the old file")
        << false << droppedLate << false << "Error downloading file: *";
    QTest::newRow("404 keeps the old file") << false << reply(404, "Not Found", "<html/>") << false
                                            << "Error: Not Found";
    QTest::newRow("dropped mid-body keeps the old file")
        << false << dropped << false << "Error downloading file: *";
    QTest::newRow("directory form 200") << true << reply(200, "OK", big) << true << "";
    QTest::newRow("directory form dropped")
        << true << dropped << false << "Error downloading : *";
}

void TestDownload::file()
{
    QFETCH(bool, directoryForm);
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(bool, ok);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString target = dir.filePath("tmp.tif");
    const QByteArray old = QByteArray("old content\0\xff", 13);
    writeFile(target, old);
    LoopbackServer &server = directoryForm ? m_http : m_https; // the archive comes over HTTP
    const QString path = "/file/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    server.setReply(path, serverReply);
    ScriptedDialogs dialogs;

    const bool result = directoryForm ? DownloadFile(server.url(path), dir.path(), "tmp.tif")
                                      : DownloadFile(server.url(path), target);

    QCOMPARE(result, ok);
    QCOMPARE(readFile(target), ok ? serverReply.body : old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"tmp.tif"});
    checkMessage(dialogs, message);
    QCOMPARE(server.requestLines().last(), "GET " + path + " HTTP/1.1");
}

enum class Routine { Text, File, FileInFolder, Picture, GifPicture };
Q_DECLARE_METATYPE(Routine)

// A body cut short, against its Content-Length or before the last chunk of a
// chunked reply, fails every routine with its own prefix and leaves what it
// was to replace as it was. The client has at times taken such a cut for the
// body's end, so each case runs many times.
void TestDownload::cutTransferNeverSucceeds_data()
{
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("prefix"); // of the one message; empty: raised to the caller

    const QList<std::tuple<const char *, Routine, QString>> routines{
        {"text", Routine::Text, "Error downloading : "},
        {"file", Routine::File, "Error downloading file: "},
        {"file in folder", Routine::FileInFolder, "Error downloading : "},
        {"picture", Routine::Picture, "Error loading image: "},
        {"gif picture", Routine::GifPicture, ""},
    };
    for (const auto &[name, routine, prefix] : routines) {
        for (const bool tls : {false, true}) {
            for (const bool chunked : {false, true}) {
                QTest::addRow("%s, %s, %s", name, tls ? "https" : "http",
                              chunked ? "chunked cut before the last chunk" : "shorter than Content-Length")
                    << routine << tls << chunked << prefix;
            }
        }
    }
}

void TestDownload::cutTransferNeverSucceeds()
{
    QFETCH(Routine, routine);
    QFETCH(bool, tls);
    QFETCH(bool, chunked);
    QFETCH(QString, prefix);

    // Every byte of a whole file arrives; only the end of the body is missing.
    const QByteArray content = routine == Routine::GifPicture ? TinyGif
                             : routine == Routine::Picture    ? jpegBytes(40, 30)
                                                              : QByteArray(9000, 'k');
    LoopbackServer &server = tls ? m_https : m_http;
    if (chunked)
        server.setChunked("/cut", content, true);
    else
        server.setDropMidBody("/cut", content, content.size() + 5);
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    const QByteArray old("old sensors");
    writeFile(target, old);

    constexpr int Tries = 25;
    for (int i = 0; i < Tries; ++i) {
        ScriptedDialogs dialogs;
        bool ok = true;
        QString text = "stale";
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QImage before = picture;
        QString raised;
        switch (routine) {
        case Routine::Text: ok = DownloadText(server.url("/cut"), text, BodyKind::MoonReply); break;
        case Routine::File: ok = DownloadFile(server.url("/cut"), target); break;
        case Routine::FileInFolder: ok = DownloadFile(server.url("/cut"), dir.path(), "sensor.lst"); break;
        case Routine::Picture: ok = DownloadPicture(server.url("/cut"), picture); break;
        case Routine::GifPicture:
            try {
                picture = DownloadGifPicture(server.url("/cut"));
            } catch (const KorvaneError &error) {
                raised = error.message();
                ok = false;
            }
            break;
        }
        const QString attempt = QStringLiteral("try %1").arg(i + 1);
        QVERIFY2(!ok, qPrintable(attempt));
        if (prefix.isEmpty()) {
            QVERIFY2(!raised.isEmpty(), qPrintable(attempt));
            QCOMPARE(dialogs.shown, QStringList());
        } else {
            checkMessage(dialogs, prefix + '*');
        }
        QCOMPARE(text, routine == Routine::Text ? QString() : QString("stale"));
        QCOMPARE(picture, before);
        QCOMPARE(readFile(target), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"sensor.lst"});
    }
}

// The counterpart: a chunked reply that ends with its last chunk is whole,
// in large chunks or in a great many tiny ones.
void TestDownload::chunkedBodyArrivesWhole()
{
    QByteArray body(100000, 'c');
    for (int i = 0; i < body.size(); i += 7)
        body[i] = char('0' + i % 10);
    LoopbackServer::Reply inBytes;
    inBytes.body = body;
    inBytes.behaviour = LoopbackServer::Reply::Chunked;
    inBytes.chunkBytes = 1;
    m_http.setChunked("/chunked", body);
    m_http.setReply("/chunked-bytes", inBytes);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;

    QVERIFY(DownloadFile(m_http.url("/chunked"), dir.filePath("images.lst")));
    QCOMPARE(readFile(dir.filePath("images.lst")), body);
    QVERIFY(DownloadFile(m_http.url("/chunked-bytes"), dir.filePath("sensor.lst")));
    QCOMPARE(readFile(dir.filePath("sensor.lst")), body);
    QCOMPARE(dialogs.shown, QStringList());
}

// What a hostile or broken server may send, against a file the download
// would replace and a text held in memory: each fails with its own text,
// holds no more than its cap, ends in bounded time and leaves the old file
// byte for byte.
void TestDownload::hostileReplies_data()
{
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<bool>("intoFile"); // else DownloadText of a version file
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text

    const auto raw = [](const QByteArray &bytes) {
        LoopbackServer::Reply r;
        r.behaviour = LoopbackServer::Reply::Raw;
        r.body = bytes;
        return r;
    };
    const auto chunkedHead = [](const QByteArray &codings) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: " + codings + "\r\n\r\n";
    };
    const QByteArray chunks = "5\r\nhello\r\n0\r\n\r\n";
    const int minute = 60000;
    const int quarter = 15 * minute;
    const QString tooLarge = QStringLiteral("The reply is larger than 16 KB, more than a version file may be");
    const QString codingRefused = QStringLiteral("Error downloading file: The reply's transfer coding is not supported");
    const QString lengthRefused = QStringLiteral("Error downloading file: The reply's Content-Length is not valid");

    LoopbackServer::Reply endless;
    endless.behaviour = LoopbackServer::Reply::Endless;
    QTest::newRow("endless body held in memory")
        << endless << false << minute << quarter << "Error downloading : " + tooLarge;
    QTest::newRow("announced length past the cap")
        << raw("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n" + QByteArray(1000, 'v'))
        << false << minute << quarter << "Error downloading : " + tooLarge;
    LoopbackServer::Reply trickle;
    trickle.behaviour = LoopbackServer::Reply::Trickle;
    trickle.body = QByteArray(40000, 't');
    trickle.pieces = 200;
    trickle.intervalMs = 50;
    QTest::newRow("steady trickle past the deadline")
        << trickle << true << minute << 1000 << "Error downloading file: Operation timed out";
    LoopbackServer::Reply crawl = trickle;
    crawl.body = QByteArray(60, 'c');
    crawl.pieces = 60;
    crawl.intervalMs = 100;
    QTest::newRow("a byte now and then, below the lowest speed")
        << crawl << true << 1000 << quarter << "Error downloading file: Operation too slow*";
    QTest::newRow("chunked, then identity")
        << raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n" + chunks)
        << true << minute << quarter << codingRefused;
    QTest::newRow("chunked named twice")
        << raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks)
        << true << minute << quarter << codingRefused;
    QTest::newRow("gzip under chunked") << raw(chunkedHead("gzip, chunked") + chunks) << true << minute
                                        << quarter << codingRefused;
    QTest::newRow("notchunked") << raw(chunkedHead("notchunked") + "hello") << true << minute << quarter
                                << codingRefused;
    QTest::newRow("chunk longer than declared")
        << raw(chunkedHead("chunked") + "3\r\nhello\r\n0\r\n\r\n") << true << minute << quarter
        << "Error downloading file: *";
    for (const char *size : {"+5", "-5", "0x5", " 5", "ffffffffffffffff", "10000000000000000"}) {
        QTest::addRow("chunk size %s", size)
            << raw(chunkedHead("chunked") + size + "\r\nhello\r\n0\r\n\r\n") << true << minute << quarter
            << "Error downloading file: *";
    }
    QTest::newRow("status +200") << raw("HTTP/1.1 +200 OK\r\nContent-Length: 5\r\n\r\nhello") << true
                                 << minute << quarter << "Error downloading file: *";
    QTest::newRow("status of two digits") << raw("HTTP/1.1 20 OK\r\nContent-Length: 5\r\n\r\nhello")
                                          << true << minute << quarter << "Error downloading file: *";
    QTest::newRow("Content-Length +5") << raw("HTTP/1.1 200 OK\r\nContent-Length: +5\r\n\r\nhello") << true
                                       << minute << quarter << lengthRefused;
    QTest::newRow("two different lengths")
        << raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nhello") << true << minute
        << quarter << lengthRefused;
    QTest::newRow("header line of 200 KB")
        << raw("HTTP/1.1 200 OK\r\nX-Padding: " + QByteArray(200 * 1024, 'h') + "\r\nContent-Length: 5\r\n\r\nhello")
        << true << minute << quarter << "Error downloading file: *";
    QByteArray interim;
    for (int i = 0; i < 100000; ++i)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    QTest::newRow("100,000 interim replies, then a cut body")
        << raw(interim + "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello") << true << minute << quarter
        << "Error downloading file: *";
}

void TestDownload::hostileReplies()
{
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(bool, intoFile);
    QFETCH(int, idleMs);
    QFETCH(int, deadlineMs);
    QFETCH(QString, message);
    download::setTimeoutMs(idleMs);
    download::setDeadlineMs(deadlineMs);
    const QString path = "/hostile/" + QString::number(QTest::currentDataTag()[0]) + "-"
        + QString::number(qHash(QByteArray(QTest::currentDataTag())));
    m_http.setReply(path, serverReply);
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    const QByteArray old = QByteArray("old sensors\0\xff", 14);
    writeFile(target, old);
    ScriptedDialogs dialogs;

    QString text = "stale";
    const bool ok = intoFile ? DownloadFile(m_http.url(path), target)
                             : DownloadText(m_http.url(path), text, BodyKind::VersionFile);

    QVERIFY(!ok);
    checkMessage(dialogs, message);
    QCOMPARE(text, intoFile ? QString("stale") : QString());
    QCOMPARE(readFile(target), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"sensor.lst"});
}

// What the program's progress dialog relies on, without widgets: one start
// and one end per download (redirects included), the body's progress with
// its total, and a cancel that fails the download with the client's text.
void TestDownload::observerSeesEachDownloadAndCancels()
{
    struct Recorder : DownloadObserver
    {
        QStringList events;
        qint64 lastReceived = -1;
        qint64 lastTotal = 0;
        bool cancelOnProgress = false;
        std::function<void()> cancel;
        void started(std::function<void()> c) override
        {
            events << "started";
            cancel = std::move(c);
        }
        void progressed(qint64 received, qint64 total) override
        {
            lastReceived = received;
            lastTotal = total;
            if (cancelOnProgress && received > 0)
                cancel();
        }
        void finished() override { events << "finished"; }
    } recorder;
    DownloadObserver *previous = installDownloadObserver(&recorder);
    const auto restore = qScopeGuard([previous] { installDownloadObserver(previous); });
    const QByteArray body(300000, 'p');
    m_https.setBody("/observed", body);
    m_https.setRedirect("/observed-moved", 302, "/observed");
    ScriptedDialogs dialogs;
    QString text;

    QVERIFY(DownloadText(m_https.url("/observed-moved"), text, BodyKind::Picture));
    QCOMPARE(recorder.events, QStringList({"started", "finished"}));
    QCOMPARE(recorder.lastReceived, qint64(body.size()));
    QCOMPARE(recorder.lastTotal, qint64(body.size()));

    m_http.setChunked("/observed-chunked", body);
    recorder.cancelOnProgress = true;
    QVERIFY(!DownloadText(m_http.url("/observed-chunked"), text, BodyKind::Picture));
    QCOMPARE(recorder.events, QStringList({"started", "finished", "started", "finished"}));
    QCOMPARE(recorder.lastTotal, qint64(-1));
    QCOMPARE(dialogs.shown, QStringList{"message: Error downloading : Operation canceled"});
    QCOMPARE(text, QString());
}

// The progress dialog runs the event loop when it is told of progress; more
// of the body, and the connection's end, arrive meanwhile. A body cut short
// still fails.
void TestDownload::observerRunningTheEventLoopNeverMakesACutBodyWhole()
{
    struct Spinner : DownloadObserver
    {
        int reports = 0;
        void started(std::function<void()>) override {}
        void progressed(qint64, qint64) override
        {
            if (++reports > 1)
                return;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        void finished() override {}
    } spinner;
    DownloadObserver *previous = installDownloadObserver(&spinner);
    const auto restore = qScopeGuard([previous] { installDownloadObserver(previous); });
    QByteArray body(4 * 1024 * 1024, 'r');
    m_http.setChunked("/spun-chunked", body, true);
    m_http.setDropMidBody("/spun-length", body, body.size() + 1);

    for (const QString path : {"/spun-chunked", "/spun-length"}) {
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        writeFile(dir.filePath("sensor.lst"), "old");
        spinner.reports = 0;
        QVERIFY2(!DownloadFile(m_http.url(path), dir.filePath("sensor.lst")), qPrintable(path));
        QVERIFY(spinner.reports >= 1);
        checkMessage(dialogs, "Error downloading file: Connection closed before*");
        QCOMPARE(readFile(dir.filePath("sensor.lst")), QByteArray("old"));
    }
}

// The standard proxy variables: a request goes to the proxy named for its
// scheme or for all, unless no_proxy names its host.
void TestDownload::proxyVariables_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << true;
    QTest::newRow("all_proxy") << QByteArray("all_proxy") << QByteArray() << true;
    QTest::newRow("no_proxy names the host") << QByteArray("all_proxy") << QByteArray("127.0.0.1") << false;
    QTest::newRow("https_proxy is not for http") << QByteArray("https_proxy") << QByteArray() << false;
}

void TestDownload::proxyVariables()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, noProxy);
    QFETCH(bool, throughProxy);
    LoopbackServer proxy;
    QVERIFY(proxy.start());
    LoopbackServer origin;
    QVERIFY(origin.start());
    const QString url = origin.url("/Korvane/v.txt");
    origin.setBody("/Korvane/v.txt", "direct");
    proxy.setBody(url, "through the proxy");
    const auto clear = [] {
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"})
            qunsetenv(name);
    };
    clear();
    const auto restore = qScopeGuard(clear);
    qputenv(variable.constData(), ("http://" + proxy.host()).toLatin1());
    if (!noProxy.isEmpty())
        qputenv("no_proxy", noProxy);
    ScriptedDialogs dialogs;
    QString text;

    QVERIFY(DownloadText(url, text, BodyKind::VersionFile));

    QCOMPARE(text, throughProxy ? QString("through the proxy") : QString("direct"));
    QCOMPARE(proxy.requestLines(), throughProxy ? QStringList{"GET " + url + " HTTP/1.1"} : QStringList());
    QCOMPARE(origin.requestLines(), throughProxy ? QStringList() : QStringList{"GET /Korvane/v.txt HTTP/1.1"});
}

// Only http and https are fetched: a redirect elsewhere fails like a broken
// transfer, and nothing local is read.
void TestDownload::onlyWebSchemesAreFetched_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("file") << QUrl::fromLocalFile(QFINDTESTDATA("tst_download.cpp")).toString();
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/pub/v.txt");
    QTest::newRow("data") << QStringLiteral("data:text/plain,0098%200037%2020%20Oct%202024");
}

void TestDownload::onlyWebSchemesAreFetched()
{
    QFETCH(QString, location);
    m_http.setRedirect("/elsewhere", 302, location);
    ScriptedDialogs dialogs;
    QString text = "stale";

    QVERIFY(!DownloadText(m_http.url("/elsewhere"), text, BodyKind::MoonReply));
    QCOMPARE(text, QString());
    checkMessage(dialogs, "Error downloading : *");

    QTemporaryDir dir;
    writeFile(dir.filePath("v.txt"), "old");
    QVERIFY(!DownloadFile(m_http.url("/elsewhere"), dir.filePath("v.txt")));
    QCOMPARE(readFile(dir.filePath("v.txt")), QByteArray("old"));

    // Nor as the first address.
    QVERIFY(!DownloadText(location, text, BodyKind::MoonReply));
    QCOMPARE(text, QString());
}

void TestDownload::fullDiskKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    const QByteArray old(616, 's');
    writeFile(target, old);
    m_https.setReply("/big", reply(200, "OK", QByteArray(200000, 'b')));
    ScriptedDialogs dialogs;

    bool ok = true;
    {
        const FileSizeLimit fullDisk(50000); // below the body
        ok = DownloadFile(m_https.url("/big"), target);
    }

    QVERIFY(!ok);
    QCOMPARE(readFile(target), old);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading file: "), qPrintable(dialogs.shown[0]));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sensor.lst"});
}

void TestDownload::missingFolderSendsNoRequest_data()
{
    QTest::addColumn<bool>("directoryForm");
    QTest::newRow("path form") << false;
    QTest::newRow("directory form") << true;
}

void TestDownload::missingFolderSendsNoRequest()
{
    QFETCH(bool, directoryForm);
    LoopbackServer server;
    QVERIFY(server.start());
    server.setBody("/a.zip", "zip");
    QTemporaryDir dir;
    const QString folder = dir.filePath("no/such/folder");
    ScriptedDialogs dialogs;

    const bool ok = directoryForm ? DownloadFile(server.url("/a.zip"), folder, "a.zip")
                                  : DownloadFile(server.url("/a.zip"), folder + "/a.zip");

    QVERIFY(!ok);
    QCOMPARE(dialogs.shown.size(), 1);
    const QString prefix = directoryForm ? "message: Error downloading : "
                                         : "message: Error downloading file: ";
    QVERIFY2(dialogs.shown[0].startsWith(prefix) && dialogs.shown[0].size() > prefix.size(),
             qPrintable(dialogs.shown[0]));
    QVERIFY(!QFile::exists(folder));
    QCOMPARE(server.requestLines(), QStringList());
}

void TestDownload::serverThatNeverAnswersTimesOut()
{
    m_https.setNoAnswer("/silent");
    download::setTimeoutMs(300);
    ScriptedDialogs dialogs;
    QString text;

    QVERIFY(!DownloadText(m_https.url("/silent"), text, BodyKind::MoonReply));

    QCOMPARE(dialogs.shown, QStringList{"message: Error downloading : Operation timed out"});
    QCOMPARE(m_https.requestLines().last(), "GET /silent HTTP/1.1");
}

void TestDownload::untrustedCertificateIsAnOrdinaryError()
{
    LoopbackServer::untrustTestCertificate();
    LoopbackServer server(LoopbackServer::Tls);
    QVERIFY(server.start());
    server.setBody("/Korvane/sensor.lst", "records");
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    writeFile(target, "old");
    ScriptedDialogs dialogs;

    const bool ok = DownloadFile(server.url("/Korvane/sensor.lst"), target);
    LoopbackServer::trustTestCertificate();

    QVERIFY(!ok);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading file: ")
                 && dialogs.shown[0].contains("SSL", Qt::CaseInsensitive),
             qPrintable(dialogs.shown[0]));
    QCOMPARE(readFile(target), QByteArray("old"));
    QCOMPARE(server.requestLines(), QStringList());
}

// The test certificate names 127.0.0.1; the same server reached as
// "localhost" must not be trusted with it.
void TestDownload::certificateOfAnotherHostIsRefused()
{
    m_https.setBody("/Korvane/v.txt", "0098 0037 20 Oct 2024");
    const QString url = QStringLiteral("https://localhost:%1/Korvane/v.txt").arg(m_https.port());
    ScriptedDialogs dialogs;
    QString text = "stale";

    QVERIFY(!DownloadText(url, text, BodyKind::VersionFile));

    QCOMPARE(text, QString());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading : SSL handshake failed: "),
             qPrintable(dialogs.shown[0]));
}

void TestDownload::picture_data()
{
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<QSize>("size"); // of the picture afterwards
    QTest::addColumn<QString>("message");

    QTest::newRow("JPEG") << reply(200, "OK", jpegBytes(18, 12)) << QSize(18, 12) << "";
    QTest::newRow("HTML page") << reply(200, "OK", "<html><body>Service busy</body></html>")
                               << QSize(3, 2) << "Error loading image: *";
    QTest::newRow("GIF is not a JPEG") << reply(200, "OK", TinyGif) << QSize(3, 2)
                                       << "Error loading image: *";
    QTest::newRow("empty body") << reply(200, "OK") << QSize(3, 2) << "Error loading image: *";
    // A reply of the right length whose picture stops part-way: Qt's decoder
    // would fill the rest with grey and call it a picture.
    QImage noise(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + 3 * y) % 256));
    QByteArray whole;
    {
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "JPEG", 90);
    }
    QTest::newRow("JPEG cut in its picture data") << reply(200, "OK", whole.left(whole.size() * 3 / 10))
                                                   << QSize(3, 2) << "Error loading image: The JPEG picture is cut short";
    QTest::newRow("JPEG without its last byte") << reply(200, "OK", whole.chopped(1)) << QSize(3, 2)
                                                << "Error loading image: The JPEG picture is cut short";
    QTest::newRow("JPEG cut in its header") << reply(200, "OK", whole.left(100)) << QSize(3, 2)
                                            << "Error loading image: The JPEG picture is cut short";
    QTest::newRow("whole JPEG with bytes after its end") << reply(200, "OK", whole + QByteArray(100, '\0'))
                                                         << QSize(300, 200) << "";
    QTest::newRow("404 with a JPEG body") << reply(404, "Not Found", jpegBytes(18, 12))
                                          << QSize(3, 2) << "Error: Not Found";
}

void TestDownload::picture()
{
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    const QString path = "/pic/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    m_https.setReply(path, serverReply);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QImage before = picture;
    ScriptedDialogs dialogs;

    const bool ok = DownloadPicture(m_https.url(path), picture);

    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(picture.size(), size);
    if (!ok)
        QCOMPARE(picture, before);
    checkMessage(dialogs, message);
}

void TestDownload::gifPicture_data()
{
    QTest::addColumn<QString>("path");
    m_https.setBody("/gif/ok", TinyGif);
    m_https.setReply("/gif/404", reply(404, "Not Found", TinyGif));
    m_https.setRedirect("/gif/moved", 302, "/gif/ok");
    QTest::newRow("200") << "/gif/ok";
    QTest::newRow("status not looked at") << "/gif/404";
    QTest::newRow("after a redirect") << "/gif/moved";
}

void TestDownload::gifPicture()
{
    QFETCH(QString, path);
    ScriptedDialogs dialogs;

    const QImage image = DownloadGifPicture(m_https.url(path));

    QCOMPARE(image.size(), QSize(1, 1));
    QCOMPARE(dialogs.shown, QStringList());
}

void TestDownload::gifPictureErrorsReachTheCaller_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected");
    // The status is not looked at: the error page fails as a picture, with
    // the decoder's own text.
    const QByteArray page = "<html>Not Found</html>";
    m_https.setReply("/gif/error-page", reply(404, "Not Found", page));
    QBuffer pageBuffer;
    pageBuffer.setData(page);
    QImageReader pageReader(&pageBuffer, "gif");
    pageReader.setAutoDetectImageFormat(false);
    pageReader.setDecideFormatFromContent(false);
    QVERIFY(pageReader.read().isNull());
    QTest::newRow("404 error page") << m_https.url("/gif/error-page") << pageReader.errorString();
    QTest::newRow("connection refused")
        << QStringLiteral("https://127.0.0.1:%1/gif").arg(closedPort())
        << QString::fromLocal8Bit(std::strerror(ECONNREFUSED)); // the system's text, in the user's language
}

void TestDownload::gifPictureErrorsReachTheCaller()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    ScriptedDialogs dialogs;
    QString error;
    try {
        DownloadGifPicture(url);
    } catch (const KorvaneError &e) {
        error = e.message();
    }
    QVERIFY2(error.contains(expected, Qt::CaseInsensitive), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("Not Found")), qPrintable(error));
    QCOMPARE(dialogs.shown, QStringList());
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
