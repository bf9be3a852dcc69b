// "Targets Tonight" driven as a user drives it: sorting on the values (not
// their texts), each filter, the comma locale, a double-click or Return
// handing the object to the Surveys page and the night window, and the fill
// following the main window's optics.

#include "nightfixture.h"
#include "nightwindow.h"
#include "nightwindows.h"
#include "numberbox.h"
#include "scripteddialogs.h"
#include "targetswindow.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is a QtTest test function. The slots ending in _data feed rows to the slot of
// the same name.
class TestTargetsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortedOnValues_data();
    void sortedOnValues();
    void transitsSortedAcrossMidnight();
    void filters_data();
    void filters();
    void commaLocale();
    void doubleClickOrReturnMakesTheTarget();
    void fillFollowsTheOptics();
    void missingCatalogueIsNamed();
};

namespace {

// Builds one catalogue entry. ra and dec are degrees, as the handed-over raDeg and decDeg checks
// later compare them. sizeArcmin is what the fill is computed from.
CatalogueTarget object(const char *name, const char *type, double ra, double dec, double magnitude, double size)
{
    CatalogueTarget t;
    t.sky = {QString::fromUtf8(name), ra, dec};
    t.type = QString::fromUtf8(type);
    t.magnitude = magnitude;
    t.sizeArcmin = size;
    return t;
}

// With a 60' x 40' frame: fills 445, 212, 3.5, 300, 15, 50, 72 and 34 %.
std::vector<CatalogueTarget> catalogue()
{
    // Fill is size over the frame's shorter side. With 40' as that side, M 31's 178' gives 178 /
    // 40 = 445 %, and M 57's 1.4' gives 3.5 %.
    return {
        object("M 1", "Supernova remnant", 83.633, 22.015, 8.4, 6.0),
        object("M 13", "Globular cluster", 250.423, 36.461, 5.8, 20.0),
        object("M 31", "Galaxy", 10.685, 41.269, 3.4, 178.0),
        object("M 42", "Emission nebula", 83.822, -5.391, 4.0, 85.0),
        object("M 57", "Planetary nebula", 283.396, 33.029, 8.8, 1.4),
        object("M 101", "Galaxy", 210.802, 54.349, 7.9, 28.8),
        object("NGC 891", "Galaxy", 35.639, 42.349, 10.0, 13.5),
        object("NGC 7000", "Emission nebula", 314.75, 44.53, 4.0, 120.0),
    };
}

// Writes a site list with Munich current and the catalogue above into a temporary directory. It
// builds the night windows on those files with a fixed clock, so night and transit times are the
// same each run, and opens the Targets window. night is declared last, so it is destroyed before
// the link it was given a reference to.
struct Fixture
{
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    RecordingNightLink link;
    std::unique_ptr<NightWindows> night;

    Fixture()
    {
        SiteList sites;
        sites.sites = {munich()};
        sites.current = 0;
        writeSiteList(dir.filePath(QStringLiteral("sites.ini")), sites);
        QFile targets(dir.filePath(QStringLiteral("targets.lst")));
        if (targets.open(QIODevice::WriteOnly))
            targets.write(encodeCatalogueTargets(catalogue()));
        targets.close();
        night = std::make_unique<NightWindows>(
            link, NightWindows::Files{dir.filePath(QStringLiteral("sites.ini")), dir.filePath(QStringLiteral("targets.lst"))},
            [] { return utcAt(2026, 12, 21, 20, 0); });
        night->openTargets();
    }
    // The window that openTargets created and the NightWindows object keeps.
    TargetsWindow &window() { return *night->targetsWindow(); }
    // The names shown, top to bottom.
    QStringList names()
    {
        // Reads through the proxy, so the list follows the view's current sort and filters.
        QStringList shown;
        for (int r = 0; r < window().proxy->rowCount(); ++r)
            shown << window().rowAt(r)->target->sky.name;
        return shown;
    }
    void showAll()
    {
        // 0 to 100000 % lets every object through the fill filter, including M 31 at 445 %.
        window().fillFromBox->setValue(0);
        window().fillToBox->setValue(100000);
    }
};

} // namespace

void TestTargetsWindow::initTestCase()
{
    // Sets English as the default locale for every test, so shown numbers use a point unless a
    // test sets another locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Each row gives a column, a sort order and the names expected from top to bottom.
void TestTargetsWindow::sortedOnValues_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");
    // "10.0" sorts before "3.4" as text; as numbers it comes last. Ties keep
    // the catalogue's order.
    QTest::newRow("magnitude") << int(TargetTableModel::Magnitude) << Qt::AscendingOrder
                               << QStringList{"M 31", "M 42", "NGC 7000", "M 13", "M 101", "M 1", "M 57", "NGC 891"};
    QTest::newRow("size, largest first") << int(TargetTableModel::Size) << Qt::DescendingOrder
                                         << QStringList{"M 31", "NGC 7000", "M 42", "M 101", "M 13", "NGC 891", "M 1", "M 57"};
    // The fills in order are 3.5, 15, 34, 50, 72, 212, 300 and 445 %.
    QTest::newRow("fill") << int(TargetTableModel::Fill) << Qt::AscendingOrder
                          << QStringList{"M 57", "M 1", "NGC 891", "M 13", "M 101", "M 42", "NGC 7000", "M 31"};
    QTest::newRow("name") << int(TargetTableModel::Name) << Qt::AscendingOrder
                          << QStringList{"M 1", "M 101", "M 13", "M 31", "M 42", "M 57", "NGC 7000", "NGC 891"};
}

void TestTargetsWindow::sortedOnValues()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);
    Fixture f;
    f.showAll();
    f.window().table->sortByColumn(column, order);
    // For names, only the count and the pairwise locale-aware order are checked, not the exact
    // expected list.
    if (column == TargetTableModel::Name) {
        // Names sort as text.
        QStringList sorted = f.names();
        QCOMPARE(sorted.size(), expected.size());
        for (int i = 1; i < sorted.size(); ++i)
            QVERIFY(QString::localeAwareCompare(sorted[i - 1], sorted[i]) <= 0);
        return;
    }
    QCOMPARE(f.names(), expected);
}

// Sorting on transit must order the stored times, not the shown clock texts. Rows without a
// transit are skipped and break no comparison. The closing check only holds if some transits fall
// after midnight.
void TestTargetsWindow::transitsSortedAcrossMidnight()
{
    Fixture f;
    f.showAll();
    f.window().table->sortByColumn(TargetTableModel::Transit, Qt::AscendingOrder);
    QDateTime previous;
    QStringList texts;
    for (int r = 0; r < f.window().proxy->rowCount(); ++r) {
        const TargetRow *row = f.window().rowAt(r);
        texts << f.window().proxy->index(r, TargetTableModel::Transit).data().toString();
        if (!row->events.transit)
            continue;
        if (previous.isValid())
            QVERIFY(previous <= *row->events.transit);
        previous = *row->events.transit;
    }
    // Evening transits come before those after midnight, whatever their text.
    QStringList asText = texts;
    std::sort(asText.begin(), asText.end());
    QVERIFY2(asText != texts, qPrintable(texts.join(QLatin1Char(' '))));
}

// An empty type leaves the type box untouched. The other columns set the magnitude limit and the
// fill range in percent.
void TestTargetsWindow::filters_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("magnitude");
    QTest::addColumn<double>("fillFrom");
    QTest::addColumn<double>("fillTo");
    QTest::addColumn<QStringList>("expected"); // in name order
    QTest::newRow("defaults: 15 to 100 % of the frame") << QString() << 12.0 << 15.0 << 100.0
                                                       << QStringList{"M 1", "M 101", "M 13", "NGC 891"};
    QTest::newRow("galaxies") << "Galaxy" << 12.0 << 0.0 << 100000.0 << QStringList{"M 101", "M 31", "NGC 891"};
    // Only the magnitudes 3.4, 4.0 and 4.0 are below 5. M 13 at 5.8 is left out.
    QTest::newRow("brighter than 5") << QString() << 5.0 << 0.0 << 100000.0 << QStringList{"M 31", "M 42", "NGC 7000"};
    QTest::newRow("larger than the frame") << QString() << 12.0 << 100.5 << 100000.0
                                          << QStringList{"M 31", "M 42", "NGC 7000"};
    // M 31 is too large at 445 %, NGC 891 is too faint at 10.0, and M 101 (7.9 mag, 72 %) is what
    // stays.
    QTest::newRow("galaxies that fit, brighter than 9") << "Galaxy" << 9.0 << 15.0 << 100.0 << QStringList{"M 101"};
}

void TestTargetsWindow::filters()
{
    QFETCH(QString, type);
    QFETCH(double, magnitude);
    QFETCH(double, fillFrom);
    QFETCH(double, fillTo);
    QFETCH(QStringList, expected);
    Fixture f;
    TargetsWindow &w = f.window();
    if (!type.isEmpty())
        w.typeBox->setCurrentText(type);
    w.magnitudeBox->setValue(magnitude);
    w.fillFromBox->setValue(fillFrom);
    w.fillToBox->setValue(fillTo);
    w.table->sortByColumn(TargetTableModel::Name, Qt::AscendingOrder);
    QStringList names = f.names();
    // The names are sorted again so the list can be compared with expected, which is in name
    // order, whatever collation the view used.
    std::sort(names.begin(), names.end());
    QCOMPARE(names, expected);
    // The count label starts with the shown count out of all eight catalogue objects.
    QVERIFY(w.countLabel->text().startsWith(QStringLiteral("%1 of 8 objects").arg(expected.size())));

    // Fewest hours: what stays has at least that many; the most any object
    // has keeps only it.
    double most = 0;
    // Setting the fewest hours to the largest value among the shown rows must keep at least that
    // row, and only rows with that same value.
    for (int r = 0; r < w.proxy->rowCount(); ++r)
        most = std::max(most, w.rowAt(r)->events.hoursAboveMinimumInDarkness);
    w.hoursBox->setValue(most);
    QVERIFY(w.proxy->rowCount() >= 1);
    for (int r = 0; r < w.proxy->rowCount(); ++r)
        QCOMPARE(w.rowAt(r)->events.hoursAboveMinimumInDarkness, most);
}

// Under German, the cells show a comma: magnitude 3.4 as "3,4", size 178 as "178,0" and fill as
// "445 %". A magnitude typed with a comma is read as a number: "4,5" keeps M 31, M 42 and NGC
// 7000, which makes three rows.
void TestTargetsWindow::commaLocale()
{
    DefaultLocale scoped(QLocale(QLocale::German, QLocale::Germany));
    Fixture f;
    f.showAll();
    TargetsWindow &w = f.window();
    w.table->sortByColumn(TargetTableModel::Magnitude, Qt::AscendingOrder);
    QCOMPARE(w.proxy->index(0, TargetTableModel::Magnitude).data().toString(), QStringLiteral("3,4"));
    QCOMPARE(w.proxy->index(0, TargetTableModel::Size).data().toString(), QStringLiteral("178,0"));
    QCOMPARE(w.proxy->index(0, TargetTableModel::Fill).data().toString(), QStringLiteral("445 %"));
    QVERIFY(w.proxy->index(0, TargetTableModel::Hours).data().toString().contains(QLatin1Char(',')));
    // A typed magnitude with a comma filters.
    w.magnitudeBox->clear();
    QTest::keyClicks(w.magnitudeBox, QStringLiteral("4,5"));
    QTest::keyClick(w.magnitudeBox, Qt::Key_Return);
    QCOMPARE(w.proxy->rowCount(), 3);
}

void TestTargetsWindow::doubleClickOrReturnMakesTheTarget()
{
    Fixture f;
    f.showAll();
    TargetsWindow &w = f.window();
    // The window must be on screen before visualRect and the mouse events can land on a cell.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.table->sortByColumn(TargetTableModel::Magnitude, Qt::AscendingOrder);
    // Row 1 is M 42.
    const QRect cell = w.table->visualRect(w.proxy->index(1, TargetTableModel::Name));
    // A double-click is a click, then the second press that the test
    // library sends as the double-click.
    QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, cell.center());
    // One activation hands exactly one target to the link, and it also opens the night window on
    // the same object.
    QCOMPARE(f.link.taken.size(), 1);
    QCOMPARE(f.link.taken.front().name, QStringLiteral("M 42"));
    QCOMPARE(f.link.taken.front().raDeg, 83.822);
    QCOMPARE(f.link.taken.front().decDeg, -5.391);
    QVERIFY(f.night->nightWindow());
    QCOMPARE(f.night->nightWindow()->target()->name, QStringLiteral("M 42"));

    // Focus has to be on the table for the Return key to reach it. Row 0 after the magnitude sort
    // is M 31.
    w.activateWindow();
    w.table->setFocus();
    w.table->setCurrentIndex(w.proxy->index(0, 0));
    QTest::keyClick(w.table, Qt::Key_Return);
    QCOMPARE(f.link.taken.size(), 2);
    QCOMPARE(f.link.taken.back().name, QStringLiteral("M 31"));
    QCOMPARE(f.night->nightWindow()->target()->name, QStringLiteral("M 31"));
}

// fillOf refreshes the window and then searches the model's rows rather than the proxy's, so
// filters cannot hide an object. It returns -1 when no row has that name.
void TestTargetsWindow::fillFollowsTheOptics()
{
    Fixture f;
    TargetsWindow &w = f.window();
    const auto fillOf = [&](const QString &name) {
        w.refresh();
        for (const TargetRow &row : w.model->rows())
            if (row.target->sky.name == name)
                return row.fillOfFrame;
        return -1.0;
    };
    // M 13 is 20' over the 40' side, which gives 0.5. After the change below, the shorter side is
    // 80' and the fill is 0.25.
    QCOMPARE(fillOf(QStringLiteral("M 13")), 0.5);
    // The last two values, 240 and 160, reappear in the mosaic label checked below.
    f.link.frame = {120, 80, 240, 160};
    f.night->opticsChanged();
    QCOMPARE(fillOf(QStringLiteral("M 13")), 0.25);
    // M 42 (85') is larger than a panel but fits the 2x2 mosaic.
    for (const TargetRow &row : w.model->rows())
        if (row.target->sky.name == QLatin1String("M 42"))
            QVERIFY(row.fitsMosaic);
    QVERIFY(w.nightLabel->text().contains(QLatin1String("mosaic 240.0' x 160.0'")));
}

// No files are written, so the catalogue is missing. Opening the targets gives one error naming
// targets.lst, yet the window still shows, with an empty model.
void TestTargetsWindow::missingCatalogueIsNamed()
{
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    RecordingNightLink link;
    NightWindows night(link, {dir.filePath(QStringLiteral("sites.ini")), dir.filePath(QStringLiteral("targets.lst"))});
    night.openTargets();
    const QStringList errors = scripted.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(QLatin1String("targets.lst")), qPrintable(errors.front()));
    QVERIFY(night.targetsWindow()->isVisible());
    QCOMPARE(night.targetsWindow()->model->rowCount(), 0);
}

QTEST_MAIN(TestTargetsWindow)
#include "tst_targetswindow.moc"
