/*
 * Checks that URLs made by the survey, planet-view and sky-map builders reach a local server with
 * exactly the request target expected. initTestCase trusts the test certificate, starts a TLS and
 * a plain loopback server and points the host settings at them. Each row registers a body for its
 * path, then fetches once with a bare QNetworkAccessManager and once through DownloadText, and
 * compares the request lines the server recorded. cleanupTestCase withdraws the trust and the
 * settings.
 */
#include "download.h"
#include "loopbackserver.h"
#include "planetview.h"
#include "requesturl.h"
#include "scripteddialogs.h"
#include "settings.h"
#include "skymap.h"
#include "surveyrequest.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimeZone>

// What reaches the server: a blank of a data set as %20, the sky map's own
// escapes and every other character exactly as the builder wrote them.
class TestRequestUrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestLine_data();
    void requestLine();

private:
    // Each row is routed to one of these by its URL scheme; requestLines() gives what each has
    // received so far.
    LoopbackServer m_https{LoopbackServer::Tls};
    LoopbackServer m_http{LoopbackServer::Plain};
};

namespace {

// One GET through RequestUrl, outside the download routines.
void fetch(const QUrl &url)
{
    // A fresh manager per call shares no connection or cache with the other fetch. The reply's
    // outcome is not checked: only what the server recorded matters.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // The loopback server speaks HTTP/1.1 only, as the download routines ask.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The 10 s transfer timeout ends a stalled request with an error, so loop.exec() returns
    // instead of hanging the test.
    request.setTransferTimeout(10000);
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
}

QString pathAndQuery(const QString &url)
{
    const qsizetype hostStart = url.indexOf("://") + 3;
    return url.mid(url.indexOf('/', hostStart));
}

} // namespace

void TestRequestUrl::initTestCase()
{
    // Trusting the certificate before any fetch lets the TLS handshake with m_https succeed.
    LoopbackServer::trustTestCertificate();
    QVERIFY(m_https.start());
    QVERIFY(m_http.start());
    Settings hosts;
    // Every builder then writes a loopback host in place of the real service. Only the SkyServer
    // host is plain HTTP, and the "plain HTTP" row relies on that.
    hosts.skyView = hosts.panStarrs = hosts.hips2Fits = hosts.solarSystemSimulator = hosts.yourSky = m_https.host();
    hosts.skyServer = m_http.host();
    installSettings(hosts);
}

void TestRequestUrl::cleanupTestCase()
{
    LoopbackServer::untrustTestCertificate();
    // A default Settings puts the hosts back, so code run afterwards no longer reaches the
    // loopback servers.
    installSettings(Settings());
}

void TestRequestUrl::requestLine_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("target"); // as the server reads it

    // The 5.575 given here appears as Position=83.625, fifteen times as large, as 12.5 becomes
    // ra=187.500 in the next row. The blank in "DSS2 Red" is the only character escaped.
    QTest::newRow("blank in a data set")
        << BuildSurveyUrl({"Digitized Sky Survey", "DSS2 Red", 3, "1", 5.575, 22.017})
        << "/current/cgi/runquery.pl?Position=83.625,22.017&Survey=DSS2%20Red&Size=1&Pixels=1800,1800&Return=JPG";
    QTest::newRow("plain HTTP, negative declination")
        << BuildSurveyUrl({"Sloan Digital Sky Survey", "G Grid", 1, "0.5", 12.5, -5.391})
        << "/dr16/SkyServerWS/ImgCutout/getjpeg?ra=187.500&dec=-5.391&scale=1.000&height=1800&width=1800&opt=G";
    QTest::newRow("slashes of a HiPS identifier")
        << BuildSurveyUrl({"Alasky HiPS", "CDS/P/DESI-Legacy-Surveys/DR10/color", 4, "2", 5.575, 22.017})
        << "/hips-image-services/hips2fits?hips=CDS/P/DESI-Legacy-Surveys/DR10/color&width=1800&height=1800"
           "&fov=2&projection=TAN&ra=83.625&dec=22.017&format=jpg";
    QTest::newRow("Pan-STARRS1 cutout")
        << BuildSurveyUrl({"Pan-STARRS1", "Colors grz", 5, "1", 5.575, 22.017},
                          "&Blue=/a/b.g.fits&Green=/a/b.r.fits&Red=/a/b.z.fits")
        << "/cgi-bin/fitscut.cgi?ra=83.625&dec=22.017&size=14400&Output_Size=1800&format=jpg"
           "&Blue=/a/b.g.fits&Green=/a/b.r.fits&Red=/a/b.z.fits";
    QTest::newRow("planet view")
        << PlanetViewUrl("Mars", QDateTime(QDate(2024, 7, 7), QTime(15, 5), QTimeZone::utc()), "0.05", true)
        << "/cgi-bin/wspace?tbody=499&vbody=399&month=07&day=07&year=2024&hour=15&minute=05&fovmul=1&rfov=0.05"
           "&bfov=50&brite=1&showac=1";
    // %2F, %3A, %25B0 and + must arrive exactly as the builder wrote them, neither decoded nor
    // escaped again. The -30.25 given is sent as lat=30.25 with ns=South.
    QTest::newRow("sky map escapes stay")
        << SkyMapUrl({QDateTime(QDate(2024, 7, 12), QTime(23, 7), QTimeZone::utc()), 12.5, -30.25, "25",
                      "&coords=on&limag=9.0&showmb=-1.5", 0})
        << "/cgi-bin/Yourtel?date=1&utc=2024%2F07%2F12+23%3A07%3A00&jd=2450859.37154&lon=12.50h&lat=30.25"
           "&ns=South&fov=25%25B0&coords=on&limag=9.0&showmb=-1.5&imgsize=1024&dynimg=y&fontscale=1.0"
           "&scheme=0&elements=";
}

void TestRequestUrl::requestLine()
{
    QFETCH(QString, url);
    QFETCH(QString, target);
    // The literal request line is compared, so the HTTP/1.1 version is part of the match.
    const QString expected = "GET " + target + " HTTP/1.1";
    LoopbackServer &server = url.startsWith("https:") ? m_https : m_http;
    // The server answers "ok" for the path without its query, so both requests of this row get
    // that body.
    server.setBody(pathAndQuery(url).section('?', 0, 0), "ok");

    // Through the helper,
    const qsizetype before = server.requestLines().size();
    fetch(RequestUrl(url));
    QCOMPARE(server.requestLines().mid(before), QStringList{expected});

    // and through the download routine that the pages call with the text.
    ScriptedDialogs dialogs;
    QString body;
    QVERIFY(DownloadText(url, body, BodyKind::MoonReply));
    QCOMPARE(body, QString("ok"));
    // DownloadText must send the identical line, so the list now holds the expected line twice.
    QCOMPARE(server.requestLines().mid(before), (QStringList{expected, expected}));
}

QTEST_GUILESS_MAIN(TestRequestUrl)
#include "tst_requesturl.moc"
