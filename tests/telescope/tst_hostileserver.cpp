// The INDI client against a server of the test's own that misbehaves:
// malformed XML, a 100 MB element, endless property definitions, a slow
// drip. Each time the client gives up with a clear reason, and its memory
// stays bounded whatever the server sends.
#include "../../bench/support/processmemory.h"
#include "indiclient.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace {

// What one misbehaving server does with its one client: `feed` is called
// whenever the socket's queue runs low, until it returns false or the
// client goes away. The server never queues more than a few blocks, so
// the test process's memory measures the client alone.
class HostileServer : public QObject
{
public:
    using Feed = std::function<bool(QTcpSocket &)>;

    // Each new connection replaces m_socket and starts feeding at once. From then on feedMore runs
    // whenever queued bytes are written and on every timer tick, which with an interval of 0 means
    // each pass of the event loop.
    explicit HostileServer(Feed feed, int intervalMs = 0)
        : m_feed(std::move(feed))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            connect(m_socket, &QTcpSocket::bytesWritten, this, &HostileServer::feedMore);
            m_timer.start();
            feedMore();
        });
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, &HostileServer::feedMore);
    }

    quint16 port() const { return m_server.serverPort(); }
    qint64 sent() const { return m_sent; }

private:
    // Queues pieces until 256 KiB are waiting, so the server holds at most one piece more than
    // that. m_sent adds up how much each feed call grew the queue. With a positive interval, each
    // call adds at most one piece.
    void feedMore()
    {
        // Does nothing before a client connects, after it leaves, or once the feed has returned
        // false.
        if (!m_socket || m_done || m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        while (m_socket->bytesToWrite() < 256 * 1024) {
            const qint64 before = m_socket->bytesToWrite();
            if (!m_feed(*m_socket)) {
                m_done = true;
                m_timer.stop();
                return;
            }
            m_sent += m_socket->bytesToWrite() - before;
            if (m_timer.interval() > 0)
                return; // one piece per tick
        }
    }

    Feed m_feed;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timer;
    qint64 m_sent = 0;
    bool m_done = false;
};

// 24 MiB expressed in kB, compared against the growth of the peak resident size.
constexpr long BoundKb = 24 * 1024; // what the client may add to the process, at most

} // namespace

class TestHostileServer : public QObject
{
    Q_OBJECT

private slots:
    void malformedXml_data();
    void malformedXml();
    void hundredMegabyteElement();
    void endlessDefinitions();
    void slowDrip();
    void connectionRefused();
};

void TestHostileServer::malformedXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("crossed tags") << QByteArray("<defNumberVector device=\"d\" name=\"n\"><defNumber name=\"x\">1</defNumberVector>")
                                  << QStringLiteral("sent malformed XML (");
    // The length is given explicitly because the bytes begin with a zero, where a plain C string
    // would end.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02<<<>>>", 9) << QStringLiteral("sent malformed XML (");
    QTest::newRow("end of the wrapper") << QByteArray("</indi><message device=\"d\" message=\"x\"/>")
                                        << QStringLiteral("sent malformed XML (");
    QTest::newRow("undeclared entity") << QByteArray("<message device=\"d\" message=\"&boom;\"/>")
                                       << QStringLiteral("sent malformed XML (");
    // A bad byte is refused however the reads split it.
    QTest::newRow("not UTF-8") << QByteArray("<message device=\"d\" message=\"caf\xe9\"/>")
                               << QStringLiteral("sent bytes that are not UTF-8; disconnected.");
    QTest::newRow("nested too deep") << QByteArray("<defTextVector device=\"d\" name=\"n\"><defText name=\"t\"><b><c/></b></defText></defTextVector>")
                                     << QStringLiteral("sent elements nested deeper than the protocol's; disconnected.");
}

void TestHostileServer::malformedXml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The feed writes once and returns false on its second call. The server then stops feeding
    // without closing the connection.
    bool once = false;
    HostileServer server([&](QTcpSocket &s) {
        if (once)
            return false;
        once = true;
        s.write(bytes);
        return true;
    });
    indi::Client client;
    QSignalSpy failed(&client, &indi::Client::failed);
    client.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    // Server and client share this thread, and QTRY keeps the event loop running while it waits.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
    const QString said = failed.at(0).at(0).toString();
    // Checked with startsWith because the expected reasons are only the opening of the client's
    // text.
    QVERIFY2(said.startsWith(QStringLiteral("The INDI server at 127.0.0.1:%1 %2").arg(server.port()).arg(reason)), qPrintable(said));
    QCOMPARE(client.status(), indi::Client::Status::Disconnected);
}

void TestHostileServer::hundredMegabyteElement()
{
    const QByteArray block(1024 * 1024, 'A');
    qint64 elementBytes = 0;
    // Writes the opening tags before the first block, then 1 MiB blocks of text up to 100 MiB, and
    // never closes the element.
    HostileServer server([&](QTcpSocket &s) {
        if (elementBytes == 0)
            s.write("<defTextVector device=\"d\" name=\"n\"><defText name=\"t\">");
        if (elementBytes >= 100 * block.size())
            return false;
        s.write(block);
        elementBytes += block.size();
        return true;
    });
    // The peak is reset and the current resident size taken as the baseline. VmHWM afterwards then
    // shows how far the client pushed memory up.
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    indi::Client client;
    QSignalSpy failed(&client, &indi::Client::failed);
    client.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("The INDI server at 127.0.0.1:%1 sent a message longer than 1024 KB; disconnected.").arg(server.port()));
    const long peak = processStatusKb("VmHWM:");
    qInfo("peak resident size grew by %ld kB", peak - before);
    QVERIFY2(peak - before < BoundKb, qPrintable(QStringLiteral("%1 kB more").arg(peak - before)));
    // The server only queues more as the client reads. Fewer than 16 blocks sent therefore shows
    // the client stopped reading soon after passing its 1024 KB limit.
    QVERIFY(server.sent() < 16 * block.size()); // it stopped reading long before the end
}

void TestHostileServer::endlessDefinitions()
{
    int n = 0;
    // Each call queues one complete switch property with a new name (p0, p1 and so on), up to ten
    // million of them.
    HostileServer server([&](QTcpSocket &s) {
        s.write(QStringLiteral("<defSwitchVector device=\"d\" name=\"p%1\" state=\"Idle\" perm=\"rw\" rule=\"OneOfMany\">"
                               "<defSwitch name=\"s\">Off</defSwitch></defSwitchVector>\n")
                    .arg(n++)
                    .toUtf8());
        return n < 10'000'000;
    });
    resetPeakMemory();
    const long before = processStatusKb("VmRSS:");
    indi::Client client;
    QSignalSpy failed(&client, &indi::Client::failed);
    client.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("The INDI server at 127.0.0.1:%1 defined more than 1000 properties for one device; disconnected.")
                 .arg(server.port()));
    // After the failure, the client keeps no device.
    QVERIFY(client.devices().empty());
    const long peak = processStatusKb("VmHWM:");
    qInfo("peak resident size grew by %ld kB", peak - before);
    QVERIFY2(peak - before < BoundKb, qPrintable(QStringLiteral("%1 kB more").arg(peak - before)));
}

void TestHostileServer::slowDrip()
{
    // A message begun and never finished, a byte at a time.
    const QByteArray start("<defNumberVector device=\"d\" name=\"n\" state=\"Idle\" perm=\"rw\"><defNumber name=\"x\">");
    qsizetype at = 0;
    // After the prefix the feed sends "1" forever, one byte per call. The number's text keeps
    // growing while the element never closes.
    HostileServer server(
        [&](QTcpSocket &s) {
            s.write(at < start.size() ? start.mid(at, 1) : QByteArray("1"));
            ++at;
            return true;
        },
        20);
    indi::ClientLimits limits;
    // 1500 ms shows up in the expected reason as "1.5 s".
    limits.unfinishedMessageMs = 1500;
    indi::Client client(limits);
    QSignalSpy failed(&client, &indi::Client::failed);
    client.connectToServer(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("The INDI server at 127.0.0.1:%1 left a message unfinished for more than 1.5 s; disconnected.")
                 .arg(server.port()));
    QCOMPARE(client.status(), indi::Client::Status::Disconnected);
}

void TestHostileServer::connectionRefused()
{
    quint16 port = 0;
    {
        // The probe closes at the end of the block, leaving a port on which nothing listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    indi::Client client;
    QSignalSpy failed(&client, &indi::Client::failed);
    client.connectToServer(QStringLiteral("127.0.0.1"), port);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("Could not connect to the INDI server at 127.0.0.1:%1: Connection refused.").arg(port));
}

// A QCoreApplication is enough, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestHostileServer)
#include "tst_hostileserver.moc"
