// astrometry.net's solve-field, the real program with the Tycho-2 index
// files, on shipped catalogue pictures: centre, up direction and scale
// against the plate solutions of data/pictures/wcs.csv (its 'solved' rows).

#include "platesolver.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

struct Row
{
    double ra = 0, dec = 0, scale = 0, upPa = 0;
};

Row rowOf(const QString &name)
{
    QFile file(QStringLiteral(KORVANE_SOURCE_DIR "/data/pictures/wcs.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() == 14 && f[0] == name.toLatin1() && f[13] == "solved")
            return {f[3].toDouble(), f[4].toDouble(),
                    std::sqrt(std::fabs(f[7].toDouble() * f[10].toDouble() - f[8].toDouble() * f[9].toDouble())) * 3600,
                    f[12].toDouble()};
    }
    return {};
}

double separationArcsec(double ra1, double dec1, double ra2, double dec2)
{
    const double r = 3.141592653589793 / 180;
    const double sDec = std::sin((dec2 - dec1) * r / 2);
    const double sRa = std::sin((ra2 - ra1) * r / 2);
    const double h = sDec * sDec + std::cos(dec1 * r) * std::cos(dec2 * r) * sRa * sRa;
    return 2 * std::asin(std::min(1.0, std::sqrt(h))) / r * 3600;
}

double angleApart(double a, double b)
{
    double d = std::fmod(std::abs(a - b), 360);
    return d > 180 ? 360 - d : d;
}

} // namespace

class TestRealSolve : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cataloguePictures_data();
    void cataloguePictures();
    void noiseIsNotSolved();
};

void TestRealSolve::initTestCase()
{
    const QString problem = solvefield::availabilityProblem({});
    if (!problem.isEmpty())
        QFAIL(qPrintable(problem + QStringLiteral(" scripts/install-deps installs it.")));
}

void TestRealSolve::cataloguePictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("change");
    // Pictures the two smallest Tycho-2 index packages solve in seconds.
    // M45's stars are spread too thinly for them: it took minutes here and
    // stays out until a hint makes it quick. NGC 2244 finds no match with
    // them, nor IC 434 (the 07 and 08 packages solve it); M42's solution
    // lies some 18" from its row (its distortion terms are fitted on the
    // few stars beside the bright nebula).
    QTest::newRow("M33") << "m33" << "";
    QTest::newRow("M44") << "m44" << "";
    QTest::newRow("M31") << "m31" << "";
    QTest::newRow("NGC 7000") << "ngc7000" << "";
    // Turned a quarter clockwise, the picture's up is its old left: 90
    // degrees further from north through east. Mirrored left to right,
    // up stays where it was.
    QTest::newRow("M33 turned") << "m33" << "turned";
    QTest::newRow("M33 mirrored") << "m33" << "mirrored";
}

void TestRealSolve::cataloguePictures()
{
    QFETCH(QString, name);
    QFETCH(QString, change);
    const Row row = rowOf(name);
    QVERIFY(row.scale > 0);
    QImage picture(QStringLiteral(KORVANE_SOURCE_DIR "/data/pictures/") + name + QStringLiteral(".jpg"));
    QVERIFY(!picture.isNull());
    double wantedUp = row.upPa;
    if (change == QLatin1String("turned")) {
        picture = picture.transformed(QTransform().rotate(90));
        wantedUp = std::fmod(wantedUp + 90, 360);
    } else if (change == QLatin1String("mirrored")) {
        picture = picture.mirrored(true, false);
    }
    solvefield::SolveHints hints;
    hints.scaleArcsecPerPixel = row.scale;
    hints.centre = SkyPoint{row.ra, row.dec};
    hints.radiusDeg = 3;
    // Time enough for a machine busy with other work; the solve's own
    // speed is measured by bench/solve.
    solvefield::SolverSetup setup;
    setup.timeLimitSeconds = 600;
    PlateSolver solver;
    QSignalSpy done(&solver, &PlateSolver::finished);
    QVERIFY(solver.start(picture, hints, setup));
    QVERIFY(done.wait(660000));
    const auto result = done.first().first().value<PlateSolver::Result>();
    QVERIFY2(result.outcome == PlateSolver::Outcome::Solved, qPrintable(result.message));
    // wcs.csv holds the linear part of each solution, re-expressed about
    // the picture's centre: the same part of this one is compared.
    const PictureWcs linear = PictureWcs::fromHeader(solvefield::linearCards(result.cards), picture.width(), picture.height());
    QVERIFY(linear.hasSkyCoordinates());
    const SkyPoint centre = linear.centre();
    const double apart = separationArcsec(centre.raDeg, centre.decDeg, row.ra, row.dec);
    QVERIFY2(apart < 10, qPrintable(QStringLiteral("centre %1\" away").arg(apart)));
    const double up = solvefield::upPositionAngleDeg(linear);
    QVERIFY2(angleApart(up, wantedUp) < 0.2, qPrintable(QStringLiteral("up %1, wanted %2").arg(up).arg(wantedUp)));
    const double scale = linear.scaleArcsecPerPixel();
    QVERIFY2(std::abs(scale / row.scale - 1) < 0.005, qPrintable(QStringLiteral("scale %1, wanted %2").arg(scale).arg(row.scale)));
    QCOMPARE(!linear.eastIsCounterClockwise(), change == QLatin1String("mirrored"));
}

void TestRealSolve::noiseIsNotSolved()
{
    QImage noise(600, 600, QImage::Format_Grayscale8);
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        uchar *line = noise.scanLine(y);
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = uchar(state >> 24);
        }
    }
    solvefield::SolverSetup setup;
    setup.timeLimitSeconds = 20;
    solvefield::SolveHints hints;
    hints.scaleArcsecPerPixel = 6;
    PlateSolver solver;
    QSignalSpy done(&solver, &PlateSolver::finished);
    QVERIFY(solver.start(noise, hints, setup));
    QVERIFY(done.wait(60000));
    const auto result = done.first().first().value<PlateSolver::Result>();
    QVERIFY(result.outcome == PlateSolver::Outcome::NotSolved || result.outcome == PlateSolver::Outcome::TimedOut);
    QVERIFY(result.message.contains(QStringLiteral("could not be solved")));
}

QTEST_MAIN(TestRealSolve)
#include "tst_realsolve.moc"
