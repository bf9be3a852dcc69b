// The download routines against a loopback server, without widgets
// (QCoreApplication): no progress dialog, the same results. Here the
// transfer itself: the status rule, redirects and text decoding, a file
// replaced only when whole, bodies cut short or chunked, a full disk and a
// missing folder.

#include "downloadtestcase.h"
#include "filesizelimit.h"
#include "korvaneerror.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

using Script = std::function<void(LoopbackServer &)>;
// Lets a server-configuring std::function travel as a QTest data column.
Q_DECLARE_METATYPE(Script)

class TestDownload : public DownloadTestCase
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void file_data();
    void file();
    void cutTransferNeverSucceeds_data();
    void cutTransferNeverSucceeds();
    void chunkedBodyArrivesWhole();
    void fullDiskKeepsTheOldFile();
    void missingFolderSendsNoRequest_data();
    void missingFolderSendsNoRequest();
};

// The status rule, redirects and the text decoding, over HTTPS.
void TestDownload::text_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Script>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text
    // Counts every request line the server saw, redirect hops included.
    QTest::addColumn<int>("requests");

    // The text comes back byte for byte, CR LF included.
    QTest::newRow("200 with body") << "/t/body"
        << Script([](LoopbackServer &s) { s.setBody("/t/body", "0.98.37 20 Oct 2024\r\n"); })
        << true << "0.98.37 20 Oct 2024\r\n" << "" << 1;
    QTest::newRow("200 empty body") << "/t/empty"
        << Script([](LoopbackServer &s) { s.setBody("/t/empty", ""); }) << true << "" << "" << 1;
    // The request line must carry the query exactly as given, ',' and '&' included, with no
    // re-encoding.
    QTest::newRow("query kept as built") << "/t/q?ra=10.5&dec=-3,2"
        << Script([](LoopbackServer &s) { s.setBody("/t/q?ra=10.5&dec=-3,2", "q"); })
        << true << "q" << "" << 1;
    // Bytes above 127 decode as Windows-1252: 0x80 is the euro sign, 0x93 and 0x94 are curly
    // quotes, and 0xff is ÿ.
    QTest::newRow("Windows-1252 above 127") << "/t/ansi"
        << Script([](LoopbackServer &s) { s.setBody("/t/ansi", "\x80 caf\xe9 \x93x\x94 \xff"); })
        << true << QString::fromUtf8("\u20ac caf\u00e9 \u201cx\u201d \u00ff") << "" << 1;
    // With no script the server answers 404, and the message uses its reason phrase.
    QTest::newRow("404 with its reason phrase") << "/t/missing"
        << Script([](LoopbackServer &) {}) << false << "" << "Error: Not Found" << 1;
    // Only 200 succeeds; a 204 fails even though it carries no error body.
    QTest::newRow("204 is a failure") << "/t/204"
        << Script([](LoopbackServer &s) { s.setReply("/t/204", reply(204, "No Content")); })
        << false << "" << "Error: No Content" << 1;
    // A 407 is handled by the same status rule as any other failure, not as a request for proxy
    // credentials.
    QTest::newRow("407 by the status rule") << "/t/407"
        << Script([](LoopbackServer &s) {
               s.setReply("/t/407", reply(407, "Proxy Authentication Required", "<html/>"));
           })
        << false << "" << "Error: Proxy Authentication Required" << 1;
    // The message takes the reason phrase the server sent, not the standard one for 503.
    QTest::newRow("server's own reason phrase") << "/t/503"
        << Script([](LoopbackServer &s) { s.setReply("/t/503", reply(503, "Gone Fishing", "x")); })
        << false << "" << "Error: Gone Fishing" << 1;
    // A relative Location and an absolute one are both followed: two hops plus the final request
    // make 3.
    QTest::newRow("301 then 302 followed") << "/t/moved"
        << Script([](LoopbackServer &s) {
               s.setRedirect("/t/moved", 301, "/t/moved2");
               s.setRedirect("/t/moved2", 302, s.url("/t/final"));
               s.setBody("/t/final", "final");
           })
        << true << "final" << "" << 3;
    // One hop plus the 404 make 2 requests.
    QTest::newRow("redirect to a 404") << "/t/to404"
        << Script([](LoopbackServer &s) { s.setRedirect("/t/to404", 302, "/t/nothing"); })
        << false << "" << "Error: Not Found" << 2;
    // Five hops plus the target make 6 requests.
    QTest::newRow("five redirects followed") << "/t/five"
        << Script([](LoopbackServer &s) {
               s.setRedirectChain("/t/five", 5, "/t/five-end");
               s.setBody("/t/five-end", "five");
           })
        << true << "five" << "" << 6;
    // The sixth Location is not followed, so there are still 6 requests, and the message ends with
    // the client's own text.
    QTest::newRow("a sixth redirect fails") << "/t/six"
        << Script([](LoopbackServer &s) {
               s.setRedirectChain("/t/six", 6, "/t/six-end");
               s.setBody("/t/six-end", "six");
           })
        << false << "" << "Error downloading : *" << 6;
    // The downgrade is refused without contacting the HTTP address, so only the first request is
    // seen.
    QTest::newRow("no redirect from HTTPS to HTTP") << "/t/down"
        << Script([](LoopbackServer &s) { s.setRedirect("/t/down", 302, "http://127.0.0.1:1/t"); })
        << false << "" << "Error downloading : Insecure redirect" << 1;
    // The server announces a longer body than the "partial" it sends, then closes the connection.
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

    // A fresh server per row, unlike the shared ones, so requestLines holds only this row's
    // requests.
    LoopbackServer server(LoopbackServer::Tls);
    QVERIFY(server.start());
    script(server);
    ScriptedDialogs dialogs;
    // "stale" shows whether the routine overwrote the result: the failing rows expect it cleared
    // to an empty string.
    QString result = QStringLiteral("stale");

    QCOMPARE(DownloadText(server.url(path), result, BodyKind::MoonReply), ok);

    QCOMPARE(result, text);
    checkMessage(dialogs, message);
    QCOMPARE(server.requestLines().size(), requests);
    // The first request must be a GET for the path as built.
    QCOMPARE(server.requestLines().first(), "GET " + path + " HTTP/1.1");
}

// The body replaces the target only after a complete 200 reply; anything
// else leaves the old file byte for byte and no temporary file behind.
void TestDownload::file_data()
{
    // True calls the overload that takes a folder and a file name, otherwise the one that takes a
    // full path.
    QTest::addColumn<bool>("directoryForm");
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text

    // Announces 100000 bytes, sends 5000 and then drops the connection.
    LoopbackServer::Reply dropped;
    dropped.behaviour = LoopbackServer::Reply::DropMidBody;
    dropped.body = QByteArray(5000, 'n');
    dropped.announcedLength = 100000;
    const QByteArray big(300000, 'b');

    QTest::newRow("200 replaces") << false << reply(200, "OK", big) << true << "";
    QTest::newRow("200 empty body") << false << reply(200, "OK") << true << "";
    // An 8 MiB body with every 4093rd byte set to i % 251, so a repeated, skipped or misplaced
    // buffer shows as a mismatch instead of matching identical 'L's.
    QByteArray large(8 * 1024 * 1024, 'L');
    for (int i = 0; i < large.size(); i += 4093)
        large[i] = char(i % 251);
    QTest::newRow("200 larger than every buffer") << false << reply(200, "OK", large) << true << "";
    // The file is synced to disk in the background every few megabytes
    // while it is written; neither a whole body nor a cut one may suffer.
    QByteArray synced(20 * 1024 * 1024 + 333, 'S');
    // The same marking as above, every 4099th byte set to i % 241, over a body of 20 MiB plus 333
    // bytes.
    for (int i = 0; i < synced.size(); i += 4099)
        synced[i] = char(i % 241);
    LoopbackServer::Reply droppedLate;
    droppedLate.behaviour = LoopbackServer::Reply::DropMidBody;
    droppedLate.body = synced;
    // One byte more is announced than sent, so the cut comes only after the whole body has been
    // written and synced.
    droppedLate.announcedLength = synced.size() + 1;
    QTest::newRow("200 synced in the background as it arrives")
        << false << reply(200, "OK", synced) << true << "";
    QTest::newRow("dropped after background syncs keeps the old file")
        << false << droppedLate << false << "Error downloading file: *";
    // The 404 body "<html/>" must not reach the file.
    QTest::newRow("404 keeps the old file") << false << reply(404, "Not Found", "<html/>") << false
                                            << "Error: Not Found";
    QTest::newRow("dropped mid-body keeps the old file")
        << false << dropped << false << "Error downloading file: *";
    QTest::newRow("directory form 200") << true << reply(200, "OK", big) << true << "";
    // The folder form reports with the "Error downloading : " prefix, without the word "file".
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
    // Thirteen bytes with an embedded NUL and 0xff, so the comparison also catches a copy cut at
    // the NUL or run through a text conversion.
    const QByteArray old = QByteArray("old content\0\xff", 13);
    writeFile(target, old);
    LoopbackServer &server = directoryForm ? m_http : m_https; // the archive comes over HTTP
    // The shared servers keep their replies across rows, so each row gets its own path from its
    // data tag, with spaces turned into '-'.
    const QString path = "/file/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
    server.setReply(path, serverReply);
    ScriptedDialogs dialogs;

    const bool result = directoryForm ? DownloadFile(server.url(path), dir.path(), "tmp.tif")
                                      : DownloadFile(server.url(path), target);

    QCOMPARE(result, ok);
    // On failure the old bytes must remain; on success the file must hold exactly the body.
    QCOMPARE(readFile(target), ok ? serverReply.body : old);
    // Only the target may be left in the folder: no temporary or partial file, hidden ones
    // included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"tmp.tif"});
    checkMessage(dialogs, message);
    // The shared server also logs earlier rows, so only its last request line is checked.
    QCOMPARE(server.requestLines().last(), "GET " + path + " HTTP/1.1");
}

// One value for each download routine that the cut-transfer test drives.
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

    // The GIF routine raises a KorvaneError instead of showing a message, so its prefix is empty.
    const QList<std::tuple<const char *, Routine, QString>> routines{
        {"text", Routine::Text, "Error downloading : "},
        {"file", Routine::File, "Error downloading file: "},
        {"file in folder", Routine::FileInFolder, "Error downloading : "},
        {"picture", Routine::Picture, "Error loading image: "},
        {"gif picture", Routine::GifPicture, ""},
    };
    // 5 routines times 2 transports times 2 cut kinds give 20 rows.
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
    // The true argument cuts the reply before its terminating chunk; otherwise five bytes more are
    // announced than are sent.
    if (chunked)
        server.setChunked("/cut", content, true);
    else
        server.setDropMidBody("/cut", content, content.size() + 5);
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    const QByteArray old("old sensors");
    writeFile(target, old);

    constexpr int Tries = 25;
    // Each try starts fresh, with its own dialogs, a red 3 x 2 picture and "stale" text, so each
    // check sees only that try's effects.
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
        // An empty prefix means the routine raised an error and showed no message.
        if (prefix.isEmpty()) {
            QVERIFY2(!raised.isEmpty(), qPrintable(attempt));
            QCOMPARE(dialogs.shown, QStringList());
        } else {
            checkMessage(dialogs, prefix + '*');
        }
        // A failed DownloadText clears its text; the other routines never touch it.
        QCOMPARE(text, routine == Routine::Text ? QString() : QString("stale"));
        // A failed picture routine must leave the image as it was.
        QCOMPARE(picture, before);
        // Checked for every routine: no attempt may touch the old file or leave a temporary one.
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
    // A digit every seventh byte, so chunk boundaries that drop or repeat bytes show up in the
    // comparison.
    for (int i = 0; i < body.size(); i += 7)
        body[i] = char('0' + i % 10);
    LoopbackServer::Reply inBytes;
    inBytes.body = body;
    inBytes.behaviour = LoopbackServer::Reply::Chunked;
    // One byte per chunk: 100000 chunks for one body.
    inBytes.chunkBytes = 1;
    // The same body in the server's default chunk size.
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
        // Kept in its own block so that fullDisk is destroyed before the checks below read the
        // files.
        const FileSizeLimit fullDisk(50000); // below the body
        ok = DownloadFile(m_https.url("/big"), target);
    }

    QVERIFY(!ok);
    QCOMPARE(readFile(target), old);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading file: "), qPrintable(dialogs.shown[0]));
    // Neither a temporary file nor a partial one may stay beside the target.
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
    // Three nested levels that do not exist under the temporary folder.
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
    // The routine must not create the folder.
    QVERIFY(!QFile::exists(folder));
    // The missing folder must be found before any connection is made: the server saw no request.
    QCOMPARE(server.requestLines(), QStringList());
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
