// Whom a download talks to, against loopback servers, without widgets: the
// proxy the environment names, web schemes only, and only a server whose
// certificate is trusted for its host.

#include "downloadtestcase.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

// Each slot either starts its own LoopbackServer instances or uses the m_http and m_https servers
// inherited from DownloadTestCase. A ScriptedDialogs object in scope keeps each message shown as a
// string in its shown list.
class TestDownloadTrust : public DownloadTestCase
{
    Q_OBJECT

private slots:
    void proxyVariables_data();
    void proxyVariables();
    void onlyWebSchemesAreFetched_data();
    void onlyWebSchemesAreFetched();
    void untrustedCertificateIsAnOrdinaryError();
    void certificateOfAnotherHostIsRefused();
};

// The standard proxy variables: a request goes to the proxy named for its
// scheme or for all, unless no_proxy names its host.
void TestDownloadTrust::proxyVariables_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << true;
    QTest::newRow("all_proxy") << QByteArray("all_proxy") << QByteArray() << true;
    QTest::newRow("no_proxy names the host") << QByteArray("all_proxy") << QByteArray("127.0.0.1") << false;
    // The origin is reached over http, so a proxy named only for https must leave the request
    // direct.
    QTest::newRow("https_proxy is not for http") << QByteArray("https_proxy") << QByteArray() << false;
}

void TestDownloadTrust::proxyVariables()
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
    // The proxy serves the full URL as its path, because a request sent through a proxy carries
    // the absolute URL, while the origin serves the bare path. The body returned tells which
    // server answered.
    proxy.setBody(url, "through the proxy");
    // clear runs before the row, so no proxy variable from the environment or from an earlier row
    // can route the request. The scope guard runs it again when the slot returns, even early from
    // a failed check.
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
    // Exactly one server must see exactly one request: the proxy gets the absolute URL in its
    // request line, the origin only the path.
    QCOMPARE(proxy.requestLines(), throughProxy ? QStringList{"GET " + url + " HTTP/1.1"} : QStringList());
    QCOMPARE(origin.requestLines(), throughProxy ? QStringList() : QStringList{"GET /Korvane/v.txt HTTP/1.1"});
}

// Only http and https are fetched: a redirect elsewhere fails like a broken
// transfer, and nothing local is read.
void TestDownloadTrust::onlyWebSchemesAreFetched_data()
{
    QTest::addColumn<QString>("location");
    // The file URL names this very source file, which exists, so a failure shows the scheme was
    // refused and not that the file was missing.
    QTest::newRow("file") << QUrl::fromLocalFile(QFINDTESTDATA("tst_downloadtrust.cpp")).toString();
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/pub/v.txt");
    QTest::newRow("data") << QStringLiteral("data:text/plain,0098%200037%2020%20Oct%202024");
}

void TestDownloadTrust::onlyWebSchemesAreFetched()
{
    QFETCH(QString, location);
    m_http.setRedirect("/elsewhere", 302, location);
    ScriptedDialogs dialogs;
    // text starts out non-empty, so the checks show that a failed download clears it instead of
    // leaving the old value.
    QString text = "stale";

    QVERIFY(!DownloadText(m_http.url("/elsewhere"), text, BodyKind::MoonReply));
    QCOMPARE(text, QString());
    checkMessage(dialogs, "Error downloading : *");

    QTemporaryDir dir;
    // The target already holds old content, which a refused download must leave as it is.
    writeFile(dir.filePath("v.txt"), "old");
    QVERIFY(!DownloadFile(m_http.url("/elsewhere"), dir.filePath("v.txt")));
    QCOMPARE(readFile(dir.filePath("v.txt")), QByteArray("old"));

    // Nor as the first address.
    QVERIFY(!DownloadText(location, text, BodyKind::MoonReply));
    QCOMPARE(text, QString());
}

void TestDownloadTrust::untrustedCertificateIsAnOrdinaryError()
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
    // Trust is restored right after the download and before any check can return, so later slots
    // still trust the test certificate.
    LoopbackServer::trustTestCertificate();

    QVERIFY(!ok);
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading file: ")
                 && dialogs.shown[0].contains("SSL", Qt::CaseInsensitive),
             qPrintable(dialogs.shown[0]));
    QCOMPARE(readFile(target), QByteArray("old"));
    // No request line reached the server, so the refusal came at the handshake, before any HTTP
    // request was sent.
    QCOMPARE(server.requestLines(), QStringList());
}

// The test certificate names 127.0.0.1; the same server reached as
// "localhost" must not be trusted with it.
void TestDownloadTrust::certificateOfAnotherHostIsRefused()
{
    m_https.setBody("/Korvane/v.txt", "0098 0037 20 Oct 2024");
    // The same m_https server and port, reached by the name localhost instead of the address the
    // certificate names.
    const QString url = QStringLiteral("https://localhost:%1/Korvane/v.txt").arg(m_https.port());
    ScriptedDialogs dialogs;
    QString text = "stale";

    QVERIFY(!DownloadText(url, text, BodyKind::VersionFile));

    QCOMPARE(text, QString());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY2(dialogs.shown[0].startsWith("message: Error downloading : SSL handshake failed: "),
             qPrintable(dialogs.shown[0]));
}

QTEST_GUILESS_MAIN(TestDownloadTrust)
#include "tst_downloadtrust.moc"
