// The download routines' limits against a loopback server, without widgets:
// what a hostile or broken server may send (endless or trickling bodies,
// transfer codings, lengths and status lines the reply's head refuses), and
// a server that never answers.

#include "downloadtestcase.h"

#include <QDir>
#include <QTemporaryDir>

class TestDownloadLimits : public DownloadTestCase
{
    Q_OBJECT

private slots:
    void hostileReplies_data();
    void hostileReplies();
    void serverThatNeverAnswersTimesOut();
};

// What a hostile or broken server may send, against a file the download
// would replace and a text held in memory: each fails with its own text,
// holds no more than its cap, ends in bounded time and leaves the old file
// byte for byte.
void TestDownloadLimits::hostileReplies_data()
{
    QTest::addColumn<LoopbackServer::Reply>("serverReply");
    QTest::addColumn<bool>("intoFile"); // else DownloadText of a version file
    // Each row's idleMs goes to download::setTimeoutMs and its deadlineMs to
    // download::setDeadlineMs. Most rows give a minute and a quarter hour, so only the limit under
    // test can end the download.
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<QString>("message"); // a trailing '*' matches any client text

    // Builds a Raw reply whose bytes are the whole response, status line and headers included, so
    // each row can send a head no well-behaved server would write.
    const auto raw = [](const QByteArray &bytes) {
        LoopbackServer::Reply r;
        r.behaviour = LoopbackServer::Reply::Raw;
        r.body = bytes;
        return r;
    };
    // For example, chunkedHead("gzip, chunked") gives "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip,
    // chunked\r\n\r\n", with no Content-Length.
    const auto chunkedHead = [](const QByteArray &codings) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: " + codings + "\r\n\r\n";
    };
    // A well-formed chunked body: one chunk of 5 bytes, "hello", then the zero-size last chunk.
    // Rows that pair it with a bad head can fail only on the head.
    const QByteArray chunks = "5\r\nhello\r\n0\r\n\r\n";
    // Milliseconds: a minute is 60000 and a quarter hour is 900000.
    const int minute = 60000;
    const int quarter = 15 * minute;
    const QString tooLarge = QStringLiteral("The reply is larger than 16 KB, more than a version file may be");
    const QString codingRefused = QStringLiteral("Error downloading file: The reply's transfer coding is not supported");
    const QString lengthRefused = QStringLiteral("Error downloading file: The reply's Content-Length is not valid");

    LoopbackServer::Reply endless;
    endless.behaviour = LoopbackServer::Reply::Endless;
    QTest::newRow("endless body held in memory")
        << endless << false << minute << quarter << "Error downloading : " + tooLarge;
    // Only 1000 bytes follow, well under the 16 KB cap. The expected failure must therefore come
    // from the announced 100,000,000 alone.
    QTest::newRow("announced length past the cap")
        << raw("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n" + QByteArray(1000, 'v'))
        << false << minute << quarter << "Error downloading : " + tooLarge;
    // 40000 bytes in 200 pieces, 50 ms apart, take about 10 s. That is far past the 1000 ms
    // deadline, while no gap comes near the minute's idle limit.
    LoopbackServer::Reply trickle;
    trickle.behaviour = LoopbackServer::Reply::Trickle;
    trickle.body = QByteArray(40000, 't');
    trickle.pieces = 200;
    trickle.intervalMs = 50;
    QTest::newRow("steady trickle past the deadline")
        << trickle << true << minute << 1000 << "Error downloading file: Operation timed out";
    // 60 bytes in 60 pieces, 100 ms apart: one byte at a time, about 10 a second, for some 6 s.
    // Each gap stays under the 1000 ms idle value, and the row expects the too-slow text rather
    // than a time-out.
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
    // The chunk declares 3 bytes but carries 5, so "lo" arrives where the chunk's closing CRLF
    // belongs.
    QTest::newRow("chunk longer than declared")
        << raw(chunkedHead("chunked") + "3\r\nhello\r\n0\r\n\r\n") << true << minute << quarter
        << "Error downloading file: *";
    // Sizes with a sign, a 0x prefix or a leading space, then 2^64−1 and 2^64 written in hex, the
    // largest and one past what 64 bits hold.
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
    // A single header line of 204,800 bytes.
    QTest::newRow("header line of 200 KB")
        << raw("HTTP/1.1 200 OK\r\nX-Padding: " + QByteArray(200 * 1024, 'h') + "\r\nContent-Length: 5\r\n\r\nhello")
        << true << minute << quarter << "Error downloading file: *";
    // Each interim reply is 25 bytes, so 2,500,000 bytes come before the real head. That head
    // announces 10 bytes of body, but only the 5 of "hello" follow.
    QByteArray interim;
    for (int i = 0; i < 100000; ++i)
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    QTest::newRow("100,000 interim replies, then a cut body")
        << raw(interim + "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello") << true << minute << quarter
        << "Error downloading file: *";
}

void TestDownloadLimits::hostileReplies()
{
    QFETCH(LoopbackServer::Reply, serverReply);
    QFETCH(bool, intoFile);
    QFETCH(int, idleMs);
    QFETCH(int, deadlineMs);
    QFETCH(QString, message);
    download::setTimeoutMs(idleMs);
    download::setDeadlineMs(deadlineMs);
    // Rows need distinct paths, but their tags hold spaces and commas. The path uses the code of
    // the tag's first character and the hash of the whole tag; "notchunked" gives "/hostile/110-"
    // and its hash.
    const QString path = "/hostile/" + QString::number(QTest::currentDataTag()[0]) + "-"
        + QString::number(qHash(QByteArray(QTest::currentDataTag())));
    m_http.setReply(path, serverReply);
    QTemporaryDir dir;
    const QString target = dir.filePath("sensor.lst");
    // The literal's 13 characters plus its terminating null make 14 bytes. A NUL and a 0xff byte
    // sit inside, so the byte-for-byte check at the end catches a file cut at a NUL or passed
    // through text.
    const QByteArray old = QByteArray("old sensors\0\xff", 14);
    writeFile(target, old);
    ScriptedDialogs dialogs;

    // Starts as "stale". A failed DownloadText must leave it empty, and the file rows must not
    // touch it.
    QString text = "stale";
    const bool ok = intoFile ? DownloadFile(m_http.url(path), target)
                             : DownloadText(m_http.url(path), text, BodyKind::VersionFile);

    QVERIFY(!ok);
    checkMessage(dialogs, message);
    QCOMPARE(text, intoFile ? QString("stale") : QString());
    QCOMPARE(readFile(target), old);
    // Only the old file may remain in the directory, with no partial or temporary file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"sensor.lst"});
}

void TestDownloadLimits::serverThatNeverAnswersTimesOut()
{
    m_https.setNoAnswer("/silent");
    // The server reads the request but never replies, so a 300 ms idle time-out must end the
    // fetch.
    download::setTimeoutMs(300);
    ScriptedDialogs dialogs;
    QString text;

    QVERIFY(!DownloadText(m_https.url("/silent"), text, BodyKind::MoonReply));

    QCOMPARE(dialogs.shown, QStringList{"message: Error downloading : Operation timed out"});
    // The GET reached the server, so the time-out fell after the request was sent.
    QCOMPARE(m_https.requestLines().last(), "GET /silent HTTP/1.1");
}

QTEST_GUILESS_MAIN(TestDownloadLimits)
#include "tst_downloadlimits.moc"
