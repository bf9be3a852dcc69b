// The telescope's arithmetic: the place of date against astropy's, the
// rotator's offset and reverse, the horizon check, numbers as INDI writes
// them, and what the window remembers.
#include "apparentplace.h"
#include "horizoncheck.h"
#include "indireader.h"
#include "numbertext.h"
#include "rotatorangle.h"
#include "telescopesettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

class TestTelescopeMaths : public QObject
{
    Q_OBJECT

private slots:
    void placeOfDateMatchesAstropy_data();
    void placeOfDateMatchesAstropy();
    void rotatorAngles_data();
    void rotatorAngles();
    void indiNumbers_data();
    void indiNumbers();
    void horizonRefused();
    void settingsRemembered();
};

// Each row gives a J2000 place, a UTC instant, and the expected place of date for that instant.
void TestTelescopeMaths::placeOfDateMatchesAstropy_data()
{
    QTest::addColumn<double>("raDeg");
    QTest::addColumn<double>("decDeg");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<double>("apparentRaDeg");
    QTest::addColumn<double>("apparentDecDeg");
    // tests/telescope/reference/apparentplace.py (astropy's TETE frame).
    QTest::newRow("M 42, winter 2026") << 83.8221 << -5.3911 << QStringLiteral("2026-12-21T20:00:00") << 84.161780742 << -5.373474851;
    // Near the pole, RA swings by some 9° while the place moves little. Measuring the separation,
    // not the RA difference, keeps that swing from counting against the result.
    QTest::newRow("Polaris, 2026") << 37.9546 << 89.2641 << QStringLiteral("2026-12-21T20:00:00") << 47.179811590 << 89.381342810;
    QTest::newRow("RA 0 Dec -45, 2026") << 0.0000 << -45.0000 << QStringLiteral("2026-06-01T00:00:00") << 0.339246771 << -44.849061188;
    // RA 359.99 wraps past 0 to about 0.38°, which the range check below requires.
    QTest::newRow("RA 359.99 Dec 0, 2030") << 359.9900 << 0.0000 << QStringLiteral("2030-03-20T12:00:00") << 0.376491982 << 0.167915664;
    QTest::newRow("Dec +60 near the Sun, 2026") << 60.0000 << 60.0000 << QStringLiteral("2026-05-10T03:30:00") << 60.548475902 << 60.075089021;
    QTest::newRow("Crab, 2024") << 83.6331 << 22.0145 << QStringLiteral("2024-10-20T22:15:30") << 84.008937614 << 22.032133559;
}

void TestTelescopeMaths::placeOfDateMatchesAstropy()
{
    QFETCH(double, raDeg);
    QFETCH(double, decDeg);
    QFETCH(QString, utc);
    QFETCH(double, apparentRaDeg);
    QFETCH(double, apparentDecDeg);
    const QDateTime when = QDateTime::fromString(utc, Qt::ISODate).toUTC();
    // Catches a malformed time string before it reaches the conversion.
    QVERIFY(when.isValid());
    const skyposition::SkyPoint j2000{raDeg, decDeg};
    const skyposition::SkyPoint ofDate = apparentplace::ofDate(j2000, when);
    // Within 10 milli-arc-seconds of astropy's, a hundredth of what a mount
    // is asked to hold.
    const double offArcsec = apparentplace::separationDeg(ofDate, {apparentRaDeg, apparentDecDeg}) * 3600;
    // separationDeg is in degrees, so ×3600 gives arc-seconds. The limit is 0.01".
    QVERIFY2(offArcsec < 0.01, qPrintable(QString::number(offArcsec)));
    QVERIFY(ofDate.raDeg >= 0 && ofDate.raDeg < 360);
    // And back: the mount's reading carried to the J2000 place asked for.
    const double backArcsec = apparentplace::separationDeg(apparentplace::j2000(ofDate, when), j2000) * 3600;
    // The round trip must agree to 1 milli-arc-second, ten times tighter than the match with
    // astropy.
    QVERIFY2(backArcsec < 0.001, qPrintable(QString::number(backArcsec)));
}

// Without reverse, rotator = camera + offset, wrapped to [0, 360): 300 + 100 = 400 gives 40. With
// reverse, rotator = offset − camera: 100 − 30 = 70, and 100 − 130 = −30 gives 330.
void TestTelescopeMaths::rotatorAngles_data()
{
    QTest::addColumn<double>("camera");
    QTest::addColumn<double>("offset");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("rotator");
    QTest::newRow("no calibration") << 30.0 << 0.0 << false << 30.0;
    QTest::newRow("offset") << 30.0 << 100.0 << false << 130.0;
    QTest::newRow("offset past the full turn") << 300.0 << 100.0 << false << 40.0;
    QTest::newRow("reversed") << 30.0 << 100.0 << true << 70.0;
    QTest::newRow("reversed below zero") << 130.0 << 100.0 << true << 330.0;
    // 0 − 0 must come out as 0, not 360.
    QTest::newRow("reversed at zero") << 0.0 << 0.0 << true << 0.0;
    QTest::newRow("half a degree") << 271.5 << 0.0 << false << 271.5;
}

void TestTelescopeMaths::rotatorAngles()
{
    QFETCH(double, camera);
    QFETCH(double, offset);
    QFETCH(bool, reversed);
    QFETCH(double, rotator);
    const rotatorangle::Calibration c{offset, reversed};
    QCOMPARE(rotatorangle::rotatorFor(camera, c), rotator);
    // The inverse must give back the camera angle. QCOMPARE on doubles is a fuzzy comparison, not
    // an exact one.
    QCOMPARE(rotatorangle::cameraFor(rotator, c), camera);
}

void TestTelescopeMaths::indiNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: not a number
    QTest::newRow("decimal") << QStringLiteral("23.8") << 23.8;
    QTest::newRow("padded") << QStringLiteral("  -45.5 \n") << -45.5;
    QTest::newRow("exponent") << QStringLiteral("1e2") << 100.0;
    // 12 + 30/60 + 15/3600 = 12.504166…
    QTest::newRow("sexagesimal") << QStringLiteral("12:30:15") << 12.5041666666666667;
    // The sign applies to the whole value even though the hour part is zero.
    QTest::newRow("negative sexagesimal") << QStringLiteral("-0:30:00") << -0.5;
    // Space-separated parts: −(10 + 15/60 + 36/3600) = −(10 + 0.25 + 0.01) = −10.26.
    QTest::newRow("spaces") << QStringLiteral("-10 15 36.0") << -10.26;
    QTest::newRow("comma is no separator") << QStringLiteral("12,5") << qQNaN();
    // A minutes part of 61 is refused, not carried over into the hours.
    QTest::newRow("minutes past 59") << QStringLiteral("12:61:00") << qQNaN();
    QTest::newRow("four parts") << QStringLiteral("1:2:3:4") << qQNaN();
    QTest::newRow("infinite") << QStringLiteral("inf") << qQNaN();
    QTest::newRow("empty") << QString() << qQNaN();
}

void TestTelescopeMaths::indiNumbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    indi::Member m;
    m.value = text.trimmed();
    const std::optional<double> read = m.number();
    // An expected NaN means no number may be read. Otherwise the read must match to 1e-12.
    if (std::isnan(value)) {
        QVERIFY(!read);
    } else {
        QVERIFY(read);
        QVERIFY(std::abs(*read - value) < 1e-12);
    }
}

void TestTelescopeMaths::horizonRefused()
{
    ObservingSite site;
    site.name = QStringLiteral("Hill");
    site.latitudeDeg = 48;
    site.longitudeDeg = 11.6;
    site.elevationM = 500;
    site.timeZoneId = "Europe/Berlin";
    const QDateTime when(QDate(2026, 12, 21), QTime(20, 0), Qt::UTC);
    const skyposition::SkyPoint m42{83.8221, -5.3911}; // some 25 degrees up in the south-east
    // With no site there is nothing to check against, so nothing is refused.
    QVERIFY(!horizonRefusal(nullptr, m42, when));
    // The default flat horizon leaves M 42 up at this instant.
    QVERIFY(!horizonRefusal(&site, m42, when));
    // A wall of 40 degrees all round hides it.
    site.horizon = HorizonProfile({{0, 40}, {180, 40}});
    const std::optional<QString> refused = horizonRefusal(&site, m42, when);
    QVERIFY(refused);
    QVERIFY2(refused->startsWith(QStringLiteral("The target is below the horizon of Hill now: altitude ")), qPrintable(*refused));
    // Uses the same number formatting as the code under test, so the expected text matches digit
    // for digit.
    QVERIFY(refused->contains(QStringLiteral("where the horizon is at %1°").arg(numbertext::fixed(40, 1))));
    // Never above a flat horizon at 48 north.
    site.horizon = HorizonProfile();
    // Dec −50 at latitude 48 culminates at 90 − 48 − 50 = −8°, so it is below a flat horizon at
    // any time.
    QVERIFY(horizonRefusal(&site, {0, -50}, when));
}

void TestTelescopeMaths::settingsRemembered()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("telescope.ini"));
    // The file does not exist yet, so read gives the defaults.
    TelescopeSettings defaults = TelescopeSettings::read(path);
    QCOMPARE(defaults.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(defaults.port, quint16(7624));
    // A rotator with no stored calibration gets a zero offset.
    QCOMPARE(defaults.calibration(path, QStringLiteral("Rotator")).offsetDeg, 0.0);

    // The user's other lines stay as written.
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A comment line and an old host are written first. After the write, the file must still
        // begin with both, with only the Host value replaced.
        file.write("; my mounts\n[Server]\nHost=old\n");
    }
    TelescopeSettings s;
    s.host = QStringLiteral("observatory.local");
    s.port = 7625;
    // A rotator name with brackets and a space, which must survive as a settings key.
    s.rotators[QStringLiteral("Rotator [main]")] = {271.5, true};
    s.write(path);
    const TelescopeSettings read = TelescopeSettings::read(path);
    QCOMPARE(read.host, QStringLiteral("observatory.local"));
    QCOMPARE(read.port, quint16(7625));
    const rotatorangle::Calibration c = read.calibration(path, QStringLiteral("Rotator [main]"));
    QCOMPARE(c.offsetDeg, 271.5);
    QVERIFY(c.reversed);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("; my mounts\n[Server]\nHost=observatory.local\n"));

    // A port out of range is the default's.
    QFile bad(dir.filePath(QStringLiteral("bad.ini")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 70000 is above 65535, the largest quint16.
    bad.write("[Server]\nPort=70000\n");
    bad.close();
    QCOMPARE(TelescopeSettings::read(bad.fileName()).port, quint16(7624));
}

// GUILESS, since no window is shown.
QTEST_GUILESS_MAIN(TestTelescopeMaths)
#include "tst_telescopemaths.moc"
