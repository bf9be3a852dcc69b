/*
 * Checks that updateServerUrl builds an address from a scheme, a host and a file name, with the
 * file placed under the fixed program folder on that host. The data-driven test passes the host
 * explicitly. The other test uses the two-argument form, which takes its host from the settings
 * made current by installSettings, and puts the earlier settings back afterwards so they stay as
 * they were for anything that runs later.
 */
#include "settings.h"
#include "updateserver.h"

#include <QTest>

// Every address the program asks of the update server.
class TestUpdateServer : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data();
    void addresses();
    void followsTheSettingsInForce();
};

void TestUpdateServer::addresses_data()
{
    // The four columns, in the order each newRow below fills them: scheme, host, file name and the
    // full address expected.
    QTest::addColumn<UpdateServerScheme>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("url");

    QTest::newRow("release line") << UpdateServerScheme::Http << "updates.korvane.invalid" << "v.txt"
                                  << "http://updates.korvane.invalid/Korvane/v.txt";
    QTest::newRow("release archive") << UpdateServerScheme::Http << "updates.korvane.invalid"
                                     << "Korvane_0098b0036.zip"
                                     << "http://updates.korvane.invalid/Korvane/Korvane_0098b0036.zip";
    QTest::newRow("archive digest") << UpdateServerScheme::Https << "updates.korvane.invalid"
                                    << "Korvane_0098b0036.zip.sha256"
                                    << "https://updates.korvane.invalid/Korvane/Korvane_0098b0036.zip.sha256";
    QTest::newRow("sensor database") << UpdateServerScheme::Https << "example.org" << "sensor.lst"
                                     << "https://example.org/Korvane/sensor.lst";
    // The host is used whole, so a port after the colon passes into the address unchanged.
    QTest::newRow("host with a port") << UpdateServerScheme::Https << "127.0.0.1:8443" << "images.lst"
                                      << "https://127.0.0.1:8443/Korvane/images.lst";
    // Names are checked by their callers, not re-encoded here.
    QTest::newRow("catalogue picture as named") << UpdateServerScheme::Https << "example.org" << "M 31 b.jpg"
                                                << "https://example.org/Korvane/M 31 b.jpg";
}

void TestUpdateServer::addresses()
{
    QFETCH(UpdateServerScheme, scheme);
    QFETCH(QString, host);
    QFETCH(QString, fileName);
    QFETCH(QString, url);
    // The three-argument form ignores the installed settings and uses the host given in the row.
    QCOMPARE(updateServerUrl(scheme, host, fileName), url);
}

void TestUpdateServer::followsTheSettingsInForce()
{
    // A copy of the settings in force, so the last step can reinstall them.
    const Settings previous = settings();
    // Before anything is installed, the settings in force give the default update host.
    QCOMPARE(updateServerUrl(UpdateServerScheme::Http, "v.txt"), "http://updates.korvane.invalid/Korvane/v.txt");
    Settings changed;
    changed.updateServer = "127.0.0.1:8080";
    // From here on, the two-argument form reads the host from this copy. Fields that are not
    // assigned keep the values a default-constructed Settings has.
    installSettings(changed);
    QCOMPARE(updateServerUrl(UpdateServerScheme::Https, "sensor.lst"), "https://127.0.0.1:8080/Korvane/sensor.lst");
    installSettings(previous);
}

// No QApplication is created, because building addresses needs none.
QTEST_APPLESS_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
