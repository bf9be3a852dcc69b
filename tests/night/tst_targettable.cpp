/*
 * Tests the target list file and the "Targets Tonight" rows built by computeTargetRows. roundTrip
 * encodes and parses in memory. shippedFile and wholeCatalogueIsConsistent read targets.lst from
 * the program directory. refusedFiles writes bad content to a temporary file and expects a
 * KorvaneError naming both the problem and the path. fillAndFit checks the frame fill and mosaic
 * fit of one target over a Munich night, and the whole-catalogue test checks the fast path against
 * exact night-plan events on a sample of rows.
 */
#include "targettable.h"

#include "korvaneerror.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(CameraFrame)

// The target list file and the rows of "Targets Tonight".
class TestTargetTable : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void shippedFile();
    void refusedFiles_data();
    void refusedFiles();
    void fillAndFit_data();
    void fillAndFit();
    void wholeCatalogueIsConsistent();
};

namespace {

ObservingSite munich()
{
    ObservingSite s;
    s.name = QStringLiteral("Munich");
    s.latitudeDeg = 48.1372;
    s.longitudeDeg = 11.5756;
    s.elevationM = 520;
    s.timeZoneId = "Europe/Berlin";
    return s;
}

// Every test target shares M 31's position, type, common name and constellation; only the name,
// size and magnitude vary.
CatalogueTarget target(const QString &name, double size, double magnitude = 8.0)
{
    return CatalogueTarget{SkyTarget{name, 10.684708, 41.26875}, QStringLiteral("Galaxy"), magnitude, size,
                           QStringLiteral("Andromeda Galaxy"), QStringLiteral("And")};
}

QString programFile()
{
    return QDir(QStringLiteral(KORVANE_PROGRAM_DIR)).filePath(QString::fromLatin1(TargetsFileName));
}

} // namespace

void TestTargetTable::roundTrip()
{
    std::vector<CatalogueTarget> targets{target(QStringLiteral("M 31"), 190, 3.44),
                                         target(QStringLiteral("NGC 1"), 0, 99.0)};
    targets[1].commonName.clear();
    // A tab comes back as a space, since tabs separate the fields of a line.
    targets[1].type = QStringLiteral("Tab\there");
    const std::vector<CatalogueTarget> back = parseCatalogueTargets(encodeCatalogueTargets(targets));
    QCOMPARE(back.size(), size_t(2));
    QCOMPARE(back[0].sky.name, QStringLiteral("M 31"));
    QCOMPARE(back[0].magnitude, 3.44);
    QCOMPARE(back[0].sizeArcmin, 190.0);
    QCOMPARE(back[0].commonName, QStringLiteral("Andromeda Galaxy"));
    QCOMPARE(back[0].constellation, QStringLiteral("And"));
    QCOMPARE(back[0].sky.raDeg, 10.684708);
    // A magnitude of 99 and a size of 0 survive the round trip unchanged.
    QCOMPARE(back[1].magnitude, 99.0);
    QCOMPARE(back[1].sizeArcmin, 0.0);
    QCOMPARE(back[1].type, QStringLiteral("Tab here"));
}

// The build's targets.lst: the Messier objects and the NGC objects with a
// position that are no duplicates, each once.
void TestTargetTable::shippedFile()
{
    const std::vector<CatalogueTarget> targets = readCatalogueTargets(programFile());
    // More than 7500 entries, and no name may appear twice.
    QVERIFY2(targets.size() > 7500, qPrintable(QString::number(targets.size())));
    QSet<QString> names;
    for (const CatalogueTarget &t : targets) {
        QVERIFY2(!names.contains(t.sky.name), qPrintable(t.sky.name));
        names.insert(t.sky.name);
    }
    QVERIFY(names.contains(QStringLiteral("M 31")));
    QVERIFY(names.contains(QStringLiteral("NGC 7000")));
    QVERIFY(!names.contains(QStringLiteral("NGC 224"))); // M 31
    // The result is dereferenced without an end check, which relies on the contains check for M 31
    // above.
    const auto m31 = std::find_if(targets.begin(), targets.end(), [](const CatalogueTarget &t) { return t.sky.name == QLatin1String("M 31"); });
    QCOMPARE(m31->type, QStringLiteral("Galaxy"));
    QVERIFY(std::abs(m31->sky.raDeg - 10.68) < 0.01);
    QVERIFY(m31->sizeArcmin > 100);
}

void TestTargetTable::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messagePart");
    const QByteArray head = "# Korvane targets 1\n";
    QTest::newRow("empty") << QByteArray() << "not a Korvane target list";
    QTest::newRow("other file") << QByteArray("M 1,SN,83,22\n") << "Line 1: This is not a Korvane target list";
    // An object line needs 8 tab-separated fields, and this one has 4.
    QTest::newRow("fields") << head + "M 1\tSN\t83.6\t22\n" << "Line 2: 4 fields, 8 expected";
    // 95 is outside the range a declination can take, so the line is refused with the offending
    // text quoted.
    QTest::newRow("dec out of range") << head + "M 1\tSN\t83.6\t95\t8\t6\t\t\n" << "Line 2: The declination \"95\"";
    QTest::newRow("ra text") << head + "M 1\tSN\tx\t22\t8\t6\t\t\n" << "right ascension";
    QTest::newRow("empty name") << head + "\tSN\t83\t22\t8\t6\t\t\n" << "name is empty";
    // Control bytes after a valid header are refused as binary.
    QTest::newRow("binary") << head + QByteArray("\0\1\2", 3) << "not a text file";
    QByteArray many = head;
    // 20001 objects is one more than the 20000 limit.
    for (int i = 0; i < 20001; ++i)
        many += "X\tT\t1\t1\t\t\t\t\n";
    QTest::newRow("too many") << many << "More than 20000 objects";
    // The header plus 4 MiB of '#' is over the size limit, which the reader reports before looking
    // at any lines.
    QTest::newRow("too large") << head + QByteArray(4 * 1024 * 1024, '#') << "larger than 4 MB";
}

void TestTargetTable::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messagePart);
    // The temporary directory and its file are removed when the test slot returns.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("targets.lst");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    try {
        readCatalogueTargets(path);
        QFAIL("accepted");
    } catch (const KorvaneError &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        // The message must also carry the file's native path, so a refused file can be told apart
        // from others.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
}

void TestTargetTable::fillAndFit_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<CameraFrame>("frame");
    QTest::addColumn<double>("fill");
    QTest::addColumn<bool>("fits");
    // Fill is the size over the frame's short side. For example, 20 / 40 = 0.5, 50 / 50 = 1.0, 80
    // / 40 = 2.0 and 130 / 40 = 3.25. The fit is judged against the mosaic's short side, so 80
    // fits within 120 but 130 does not. A size of 0 gives fill 0 and counts as fitting, while an
    // empty CameraFrame gives fill 0 and no fit.
    QTest::newRow("half the short side") << 20.0 << CameraFrame{60, 40, 60, 40} << 0.5 << true;
    QTest::newRow("short side is Y") << 50.0 << CameraFrame{100, 50, 100, 50} << 1.0 << true;
    QTest::newRow("over the frame, within the mosaic") << 80.0 << CameraFrame{60, 40, 180, 120} << 2.0 << true;
    QTest::newRow("over the mosaic") << 130.0 << CameraFrame{60, 40, 180, 120} << 3.25 << false;
    QTest::newRow("unknown size") << 0.0 << CameraFrame{60, 40, 60, 40} << 0.0 << true;
    QTest::newRow("no camera") << 20.0 << CameraFrame{} << 0.0 << false;
}

void TestTargetTable::fillAndFit()
{
    QFETCH(double, size);
    QFETCH(CameraFrame, frame);
    QFETCH(double, fill);
    QFETCH(bool, fits);
    const NightPlan plan(munich(), QDate(2026, 10, 10));
    const std::vector<CatalogueTarget> one{target(QStringLiteral("M 31"), size)};
    const TargetRow row = computeTargetRows(plan, one, frame).front();
    // The row points at the caller's element rather than holding a copy, so the target vector must
    // outlive the rows.
    QCOMPARE(row.target, &one.front());
    QVERIFY(std::abs(row.fillOfFrame - fill) < 1e-12);
    QCOMPARE(row.fitsMosaic, fits);
}

// Over the shipped catalogue: one row per object, hours within the night's
// darkness, and a sample of rows as the night plan computes them.
void TestTargetTable::wholeCatalogueIsConsistent()
{
    const std::vector<CatalogueTarget> targets = readCatalogueTargets(programFile());
    const NightPlan plan(munich(), QDate(2026, 3, 28));
    const std::vector<TargetRow> rows = computeTargetRows(plan, targets, CameraFrame{60, 40, 60, 40});
    QCOMPARE(rows.size(), targets.size());
    int up = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TargetEvents &e = rows[i].events;
        QVERIFY(e.hoursAboveMinimumInDarkness >= 0);
        // No target can be up for longer than the night's astronomical darkness; the 1e-6 absorbs
        // rounding.
        QVERIFY(e.hoursAboveMinimumInDarkness <= plan.events().astronomicalDarknessHours + 1e-6);
        if (e.hoursAboveMinimumInDarkness > 0)
            ++up;
        // Every 500th target is compared with the exact computation. Hours must agree within 0.02
        // h, which is 72 s, and transits within 2 s.
        if (i % 500 == 0) {
            const TargetEvents exact = plan.targetEvents(targets[i].sky);
            QVERIFY2(std::abs(exact.hoursAboveMinimumInDarkness - e.hoursAboveMinimumInDarkness) < 0.02,
                     qPrintable(targets[i].sky.name));
            QVERIFY(std::abs(exact.transit->secsTo(*e.transit)) <= 2);
        }
    }
    // On this night more than 2000 catalogue objects must be above the minimum during darkness,
    // which catches a table that leaves nearly everything at zero.
    QVERIFY2(up > 2000, qPrintable(QString::number(up)));
}

QTEST_GUILESS_MAIN(TestTargetTable)
#include "tst_targettable.moc"
