// The night window opened through the night windows as the menus open
// them: tonight by default and the steps to other nights, the site's own
// time, the target from the image window or from the table, the pointer's
// read-out, the figures under the chart, "Save Chart..." and a sites file
// that cannot be read.

#include "nightchartmodel.h"
#include "nightfixture.h"
#include "nightwindow.h"
#include "nightwindows.h"
#include "numberbox.h"
#include "scripteddialogs.h"
#include "settings.h"
#include "sitesdialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class TestNightWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingBuiltUntilOpened();
    void tonightAndTheNightsAround_data();
    void tonightAndTheNightsAround();
    void targetFromTheImageWindowOrTheTable();
    void hoverShowsTheSkyUnderThePointer_data();
    void hoverShowsTheSkyUnderThePointer();
    void minimumAltitudeChangesTheFigures();
    void minimumAltitudeRemembered();
    void chartSavedAsPng();
    void unreadableSitesFileIsNamed();
};

namespace {

struct Fixture
{
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    RecordingNightLink link;
    QDateTime now = utcAt(2026, 12, 21, 20, 0);
    std::unique_ptr<NightWindows> night;

    explicit Fixture(const SiteList &sites = {})
    {
        if (!sites.sites.empty())
            writeSiteList(sitesFile(), sites);
        night = std::make_unique<NightWindows>(link, NightWindows::Files{sitesFile(), dir.filePath("targets.lst")},
                                               [this] { return now; });
    }
    QString sitesFile() const { return dir.filePath(QStringLiteral("sites.ini")); }
};

SiteList oneSite(const ObservingSite &site)
{
    SiteList list;
    list.sites = {site};
    list.current = 0;
    return list;
}

} // namespace

void TestNightWindow::initTestCase()
{
    qputenv("TZ", "Asia/Tokyo"); // the system's zone is not the site's
    tzset();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestNightWindow::nothingBuiltUntilOpened()
{
    Fixture f(oneSite(munich()));
    QMenu menu;
    f.night->addMenuItems(&menu, QStringLiteral("Observing S&ites..."), QStringLiteral("&Night..."),
                          QStringLiteral("Tar&gets Tonight..."));
    QCOMPARE(menu.actions().size(), 3);
    QVERIFY(!f.night->nightWindow() && !f.night->sitesDialog() && !f.night->targetsWindow());
    menu.actions()[1]->trigger();
    QVERIFY(f.night->nightWindow());
    QVERIFY(f.night->nightWindow()->isVisible());
    QVERIFY(!f.night->sitesDialog() && !f.night->targetsWindow());
    menu.actions()[0]->trigger();
    QVERIFY(f.night->sitesDialog() && f.night->sitesDialog()->isVisible());
    QVERIFY(f.scripted.shown.isEmpty());
}

void TestNightWindow::tonightAndTheNightsAround_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("tonight");
    // Munich, CET: local noon is 11:00 UTC.
    QTest::newRow("evening") << utcAt(2026, 12, 21, 20, 0) << QDate(2026, 12, 21);
    QTest::newRow("after midnight: the night in progress") << utcAt(2026, 12, 22, 2, 0) << QDate(2026, 12, 21);
    QTest::newRow("just after local noon") << utcAt(2026, 12, 22, 11, 1) << QDate(2026, 12, 22);
    // 23:30 UTC is already the next day in Munich, before noon.
    QTest::newRow("UTC date behind the local one") << utcAt(2026, 12, 21, 23, 30) << QDate(2026, 12, 21);
}

void TestNightWindow::tonightAndTheNightsAround()
{
    QFETCH(QDateTime, now);
    QFETCH(QDate, tonight);
    Fixture f(oneSite(munich()));
    f.now = now;
    f.night->openNight();
    NightWindow *w = f.night->nightWindow();
    QCOMPARE(w->night(), tonight);
    QCOMPARE(w->dateEdit->date(), tonight);
    // The line at now only on the current night, when now is in the chart.
    const NightChartModel &shown = w->chart->model();
    QCOMPARE(shown.nowUtc.has_value(), now >= shown.startUtc && now <= shown.endUtc);
    w->nextButton->click();
    QCOMPARE(w->night(), tonight.addDays(1));
    QVERIFY(!w->chart->model().nowUtc);
    w->previousButton->click();
    w->previousButton->click();
    QCOMPARE(w->night(), tonight.addDays(-1));
    QCOMPARE(w->dateEdit->date(), tonight.addDays(-1));
    w->dateEdit->setDate(QDate(2026, 3, 28));
    QCOMPARE(w->night(), QDate(2026, 3, 28));
    QCOMPARE(w->plan()->night(), QDate(2026, 3, 28));
    w->tonightButton->click();
    QCOMPARE(w->night(), tonight);
    // The chart's hours are the site's (CET), not the system's (Tokyo):
    // it starts an hour before sunset, about 15:2x in Munich.
    const QString start = nighttext::clock(w->chart->model().startUtc, QTimeZone("Europe/Berlin"));
    QVERIFY2(start.startsWith(QLatin1String("15:")), qPrintable(start));
    QVERIFY(w->summaryText->text().contains(QRegularExpression(QStringLiteral("Sunset 16:[12]\\d"))));
}

void TestNightWindow::targetFromTheImageWindowOrTheTable()
{
    Fixture f(oneSite(munich()));
    f.night->openNight();
    NightWindow *w = f.night->nightWindow();
    QVERIFY(!w->target());
    QVERIFY(w->chart->model().targetCurves.empty());
    QVERIFY(w->targetLabel->text().startsWith(QLatin1String("No target")));

    f.link.framed = SkyTarget{QStringLiteral("Framed centre"), 83.8221, -5.3911};
    w->framedButton->click();
    QCOMPARE(w->target()->name, QStringLiteral("Framed centre"));
    QVERIFY(!w->chart->model().targetCurves.empty());
    QVERIFY(w->summaryText->text().contains(QLatin1String("Framed centre: rises")));

    // An object of the table wins over the framing, and goes to the Surveys page.
    f.night->chooseTarget(m42());
    QCOMPARE(f.link.taken.size(), 1);
    QCOMPARE(f.link.taken.front().raDeg, m42().raDeg);
    QCOMPARE(w->target()->name, QStringLiteral("M 42"));
    QVERIFY(w->targetLabel->text().contains(QLatin1String("chosen in Targets Tonight")));
    QVERIFY(w->summaryText->text().contains(QLatin1String("M 42: rises")));
    // "Framed Target" goes back to the image window's.
    w->framedButton->click();
    QCOMPARE(w->target()->name, QStringLiteral("Framed centre"));
}

void TestNightWindow::hoverShowsTheSkyUnderThePointer_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany);
}

void TestNightWindow::hoverShowsTheSkyUnderThePointer()
{
    QFETCH(QLocale, locale);
    DefaultLocale scoped(locale);
    Fixture f(oneSite(munich()));
    f.link.framed = m42();
    f.night->openNight();
    NightWindow *w = f.night->nightWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const TargetEvents events = w->plan()->targetEvents(m42());
    const int x = int(std::lround(w->chart->xAt(*events.transit)));
    QTest::mouseMove(w->chart, QPoint(x, w->chart->height() / 2));
    const QString text = w->readout->text();
    const QDateTime pointed = w->chart->timeAt(x);
    QCOMPARE(text, nighttext::hover(*w->plan(), m42(), pointed, locale));
    // At the transit, within a pixel's time: local time, due south, the
    // transit altitude, airmass and the Moon in the user's locale.
    QVERIFY2(text.startsWith(nighttext::clock(pointed, QTimeZone("Europe/Berlin"))), qPrintable(text));
    const QString d = QRegularExpression::escape(locale.decimalPoint());
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Alt 36%1\\d°  Az 1(79|80)%1\\d°  Airmass 1%1\\d\\d  Moon \\d+%1\\d°").arg(d))),
             qPrintable(text));
    QTest::mouseMove(w->chart, QPoint(2, 2)); // off the plot: the read-out empties
    QCOMPARE(w->readout->text().trimmed(), QString());
}

void TestNightWindow::minimumAltitudeChangesTheFigures()
{
    Fixture f(oneSite(munich()));
    f.link.framed = m31();
    f.night->openNight();
    NightWindow *w = f.night->nightWindow();
    QVERIFY2(w->summaryText->text().contains(QStringLiteral("Above 30° in")), qPrintable(w->summaryText->text()));
    const double at30 = w->plan()->targetEvents(m31()).hoursAboveMinimumInDarkness;
    w->minimumBox->setValue(60);
    QVERIFY(w->summaryText->text().contains(QStringLiteral("Above 60° in")));
    QCOMPARE(w->chart->model().minimumAltitudeDeg, 60.0);
    QVERIFY(w->plan()->targetEvents(m31()).hoursAboveMinimumInDarkness < at30);
    QCOMPARE(f.night->minimumAltitude(), 60.0);
}

void TestNightWindow::minimumAltitudeRemembered()
{
    Fixture f(oneSite(munich()));
    const QString ini = f.dir.filePath(QStringLiteral("korvane.ini"));
    QFile mine(ini);
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("; mine\n[Night]\nMinimumAltitudeDeg=120\n"); // edited by hand, out of range
    mine.close();
    const Settings previous = settings();
    installSettings(Settings::load(ini));
    setSettingsFile(ini);
    const auto restore = qScopeGuard([&] {
        setSettingsFile(QString());
        installSettings(previous);
    });

    f.night = std::make_unique<NightWindows>(f.link, NightWindows::Files{f.sitesFile(), f.dir.filePath("targets.lst")},
                                             [&f] { return f.now; });
    QCOMPARE(f.night->minimumAltitude(), 30.0);
    f.night->openNight();
    f.night->nightWindow()->minimumBox->setValue(45);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("; mine\n[Night]\nMinimumAltitudeDeg=45\n"));
    mine.close();

    // The next start opens the night at the altitude chosen last.
    installSettings(Settings::load(ini));
    NightWindows next(f.link, NightWindows::Files{f.sitesFile(), f.dir.filePath("targets.lst")}, [&f] { return f.now; });
    QCOMPARE(next.minimumAltitude(), 45.0);
    next.openNight();
    QCOMPARE(next.nightWindow()->minimumBox->value(), 45.0);
    QVERIFY(f.scripted.shown.isEmpty());
}

void TestNightWindow::chartSavedAsPng()
{
    Fixture f(oneSite(munich()));
    f.link.framed = m31();
    f.night->openNight();
    NightWindow *w = f.night->nightWindow();
    const QString file = f.dir.filePath(QStringLiteral("chart.png"));
    f.scripted.fileAnswers << file;
    w->saveChartButton->click();
    QCOMPARE(f.scripted.shown, QStringList{QStringLiteral("save: Save Chart")});
    QCOMPARE(f.scripted.fileDialogs.front().defaultSuffix, QStringLiteral("png"));
    QImage saved(file);
    QCOMPARE(saved.size(), w->chart->size() * w->chart->devicePixelRatio());
    // Cancelled: nothing written, nothing said.
    QFile::remove(file);
    w->saveChartButton->click();
    QVERIFY(!QFile::exists(file));
    // A folder that cannot be written: the error, and no file.
    f.scripted.fileAnswers << f.dir.filePath(QStringLiteral("missing/chart.png"));
    w->saveChartButton->click();
    QCOMPARE(f.scripted.texts(QStringLiteral("error")).size(), 1);
}

void TestNightWindow::unreadableSitesFileIsNamed()
{
    Fixture f;
    QFile sites(f.sitesFile());
    QVERIFY(sites.open(QIODevice::WriteOnly));
    sites.write("[Sites]\nCount=1\n[Site1]\nName=Here\nLatitude=north\nLongitude=0\nTimeZone=UTC\n");
    sites.close();
    f.night->openNight();
    const QStringList errors = f.scripted.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(QLatin1String("sites.ini, line 5")), qPrintable(errors.front()));
    // The window opens all the same, and says there is no site.
    QVERIFY(f.night->nightWindow()->summaryText->text().contains(QLatin1String("No observing site")));
    QVERIFY(f.night->nightWindow()->chart->model().bands.empty());
}

QTEST_MAIN(TestNightWindow)
#include "tst_nightwindow.moc"
