// "Observing Sites" driven as a user drives it: a site added and saved in
// both number locales and both angle forms, every field refused with what
// is wrong and nothing saved, a horizon file refused with its file and
// line, Cancel keeping nothing, and the current site.

#include "nightfixture.h"
#include "scripteddialogs.h"
#include "sitesdialog.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is a QtTest test function. A slot ending in _data fills a table of rows, and
// QtTest runs the slot of the same name once per row, reading the row's columns through QFETCH.
class TestSitesDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void siteAddedAndSaved_data();
    void siteAddedAndSaved();
    void refusedFieldSavesNothing_data();
    void refusedFieldSavesNothing();
    void wrongFieldKeepsTheSiteShown();
    void cancelKeepsNothing();
    void makeCurrent();
};

namespace {

// The six texts a user leaves in the site form before pressing Save. horizon is a file path. The
// rows of refusedFieldSavesNothing that are not about the horizon leave it empty, and the only
// error they expect is about their own field.
struct Fields
{
    QString name, latitude, longitude, elevation, zone, horizon;
};

// Writes each text straight into its widget without key events, so nothing is checked here. The
// dialog checks the fields only when Save is pressed or the selection moves.
void type(SitesDialog &dialog, const Fields &f)
{
    dialog.nameEdit->setText(f.name);
    dialog.latitudeEdit->setText(f.latitude);
    dialog.longitudeEdit->setText(f.longitude);
    dialog.elevationEdit->setText(f.elevation);
    dialog.zoneBox->setCurrentText(f.zone);
    dialog.horizonEdit->setText(f.horizon);
}

// Returns an empty array when the file cannot be opened. A file that is still missing therefore
// compares equal to its earlier empty content, and a refused save that creates no file also passes
// the unchanged-bytes checks.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Fixes the process time zone before any test runs. tzset makes the C library reread TZ, so a
// freshly added site's zone is predictably Europe/Vienna when siteAddedAndSaved checks it.
void TestSitesDialog::initTestCase()
{
    qputenv("TZ", "Europe/Vienna");
    tzset();
}

// Each row gives the locale, the three typed texts and the degrees expected back. For example,
// "48:08:14" is 48 + 8/60 + 14/3600 = 48.137222… degrees.
void TestSitesDialog::siteAddedAndSaved_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("elevation");
    QTest::addColumn<double>("expectedLatitude");
    QTest::addColumn<double>("expectedLongitude");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("decimal, point") << english << "48.1372" << "11.5756" << "520.5" << 48.1372 << 11.5756;
    QTest::newRow("decimal, comma") << german << "48,1372" << "11,5756" << "520,5" << 48.1372 << 11.5756;
    // A point typed under the German locale, where the comma is the decimal mark, must still be
    // read as a decimal point.
    QTest::newRow("point typed in a comma locale") << german << "48.1372" << "-11.5756" << "520.5" << 48.1372 << -11.5756;
    QTest::newRow("d:m:s") << english << "48:08:14" << "-70:24:16.8" << "520.5" << 48.0 + 8 / 60.0 + 14 / 3600.0
                           << -(70 + 24 / 60.0 + 16.8 / 3600.0);
    // The leading minus applies to the whole angle. "-24 37 38" is -(24 + 0.61667 + 0.01056) =
    // -24.62722, not -24 + 37/60.
    QTest::newRow("d m s, south") << german << "-24 37 38" << "-70 24 17" << "520,5" << -(24 + 37 / 60.0 + 38 / 3600.0)
                                  << -(70 + 24 / 60.0 + 17 / 3600.0);
}

// Starts from an empty list, adds one site, types it and saves it, then reads the file back field
// by field. It then checks that reopening and saving unchanged leaves the file's bytes exactly as
// they were.
void TestSitesDialog::siteAddedAndSaved()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QString, elevation);
    QFETCH(double, expectedLatitude);
    QFETCH(double, expectedLongitude);
    DefaultLocale scoped(locale);
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    const QString horizon = dir.filePath(QStringLiteral("horizon.txt"));
    QFile h(horizon);
    QVERIFY(h.open(QIODevice::WriteOnly));
    // A comment line and four azimuth/altitude pairs. Only four points are expected back, so the
    // comment line is not a point. Altitude 12.5 at azimuth 45 lies halfway between 5 at 0 and 20
    // at 90.
    h.write("# east is a hill\n0 5\n90 20\n180 5\n270 3\n");
    h.close();
    const QString file = dir.filePath(QStringLiteral("sites.ini"));
    SitesDialog dialog(file);
    dialog.setSites({});
    // With no site in the list, the form's edits stay disabled until Add is pressed.
    QVERIFY(!dialog.nameEdit->isEnabled());
    // The new site's time zone is the system's.
    dialog.addButton->click();
    QCOMPARE(dialog.zoneBox->currentText(), QStringLiteral("Europe/Vienna"));
    type(dialog, {QStringLiteral("Backyard"), latitude, longitude, elevation, QStringLiteral("Europe/Berlin"), horizon});
    // The spy must exist before the click for the saved emission to be counted.
    QSignalSpy saved(&dialog, &SitesDialog::saved);
    dialog.saveButton->click();
    // No message box may appear. If any did, their texts are joined into the failure message.
    QVERIFY2(scripted.shown.isEmpty(), qPrintable(scripted.shown.join(QLatin1Char('\n'))));
    QCOMPARE(saved.count(), 1);

    const SiteListRead read = readSiteList(file);
    QVERIFY2(read.problem.isEmpty(), qPrintable(read.problem));
    QCOMPARE(int(read.list.sites.size()), 1);
    // A single added site becomes the current one.
    QCOMPARE(read.list.current, 0);
    const ObservingSite &site = read.list.sites.front();
    QCOMPARE(site.name, QStringLiteral("Backyard"));
    // The angles are compared with a tolerance because the degree/minute/second sums are not exact
    // in binary floating point.
    QVERIFY(std::abs(site.latitudeDeg - expectedLatitude) < 1e-9);
    QVERIFY(std::abs(site.longitudeDeg - expectedLongitude) < 1e-9);
    QCOMPARE(site.elevationM, 520.5);
    QCOMPARE(site.timeZoneId, QByteArray("Europe/Berlin"));
    QCOMPARE(int(site.horizon.points().size()), 4);
    QCOMPARE(site.horizon.altitudeAt(45), 12.5);

    // Shown again as saved, in the user's locale.
    SitesDialog again(file);
    again.setSites(read.list);
    // The saved elevation is shown with the locale's decimal mark: "520.5" under English, "520,5"
    // under German.
    QCOMPARE(again.elevationEdit->text(), QStringLiteral("520") + locale.decimalPoint() + QStringLiteral("5"));
    // Saved again unchanged, the file stays as it was.
    const QByteArray first = contentOf(file);
    QVERIFY(again.save());
    QCOMPARE(contentOf(file), first);
}

// field names the Fields member that gets value. horizonFile, when not empty, is written under
// value's name in the temporary directory. expected only has to appear within the single error
// text.
void TestSitesDialog::refusedFieldSavesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("horizonFile"); // written when not empty
    QTest::addColumn<QString>("expected");       // in the error text
    QTest::newRow("no name") << "name" << "  " << QByteArray() << "Name: a site needs a name.";
    QTest::newRow("latitude not an angle") << "latitude" << "north" << QByteArray() << "Latitude: \"north\" is not an angle";
    QTest::newRow("latitude out of range") << "latitude" << "91" << QByteArray() << "Latitude: \"91\" is outside -90 to 90 degrees.";
    // Sixty minutes is refused rather than carried over, even though 48:60:00 would otherwise read
    // as 49 degrees.
    QTest::newRow("latitude minutes of 60") << "latitude" << "48:60:00" << QByteArray() << "Latitude: \"48:60:00\"";
    QTest::newRow("longitude out of range") << "longitude" << "-180.5" << QByteArray() << "Longitude: \"-180.5\" is outside -180 to 180";
    QTest::newRow("elevation not a number") << "elevation" << "high" << QByteArray() << "Elevation: \"high\" is not a number of metres.";
    QTest::newRow("elevation too high") << "elevation" << "9001" << QByteArray() << "Elevation: \"9001\" m is outside -500 to 9000 m.";
    QTest::newRow("unknown time zone") << "zone" << "Mars/Olympus_Mons" << QByteArray()
                                       << "Time zone: \"Mars/Olympus_Mons\" is not a time zone this system knows.";
    QTest::newRow("empty time zone") << "zone" << "" << QByteArray() << "Time zone: \"\" is not a time zone";
    // horizonFile is empty here, so missing.txt is never written and the path points at nothing.
    QTest::newRow("horizon missing") << "horizon" << "missing.txt" << QByteArray() << "Horizon file: ";
    QTest::newRow("horizon malformed line") << "horizon" << "h.txt" << QByteArray("0 5\n90 twenty\n") << "h.txt, line 2: ";
    QTest::newRow("horizon altitude out of range") << "horizon" << "h.txt" << QByteArray("# ok\n0 5\n\n90 95\n")
                                                   << "h.txt, line 4: The altitude 95 is outside -90 to 90 degrees.";
    // The length is given explicitly so the array keeps the bytes after the embedded zero byte,
    // which a plain C-string construction would stop at.
    QTest::newRow("horizon binary") << "horizon" << "h.txt" << QByteArray("0 5\n\x00\x01\x02\xff", 9)
                                    << "h.txt: The file is not a text file.";
    QByteArray many;
    for (int i = 0; i < 10001; ++i)
        many += QByteArray::number(i % 360) + " 1\n";
    QTest::newRow("horizon of 10,001 lines") << "horizon" << "h.txt" << many << "h.txt, line 10001: The file has more than 10,000 points.";
}

// Saves a valid Munich list first and keeps its bytes. It then types valid values with one field
// replaced and presses Save. It checks that no saved signal is emitted, exactly one error names
// the fault, and the file is unchanged.
void TestSitesDialog::refusedFieldSavesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QByteArray, horizonFile);
    QFETCH(QString, expected);
    DefaultLocale scoped(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    const QString file = dir.filePath(QStringLiteral("sites.ini"));
    SiteList before;
    before.sites = {munich()};
    before.current = 0;
    writeSiteList(file, before);
    const QByteArray saved = contentOf(file);

    SitesDialog dialog(file);
    dialog.setSites(before);
    // Every field starts valid, so the single error can only come from the one field replaced
    // below.
    Fields f{QStringLiteral("Munich"), QStringLiteral("48.1372"), QStringLiteral("11.5756"), QStringLiteral("520"),
             QStringLiteral("Europe/Berlin"), QString()};
    if (!horizonFile.isEmpty()) {
        QFile h(dir.filePath(value));
        QVERIFY(h.open(QIODevice::WriteOnly));
        h.write(horizonFile);
    }
    const QString typed = field == QLatin1String("horizon") ? dir.filePath(value) : value;
    (field == QLatin1String("name") ? f.name : field == QLatin1String("latitude") ? f.latitude
     : field == QLatin1String("longitude")                                        ? f.longitude
     : field == QLatin1String("elevation")                                        ? f.elevation
     : field == QLatin1String("zone")                                             ? f.zone
                                                                                  : f.horizon) = typed;
    type(dialog, f);
    QSignalSpy savedSignal(&dialog, &SitesDialog::saved);
    dialog.saveButton->click();
    QCOMPARE(savedSignal.count(), 0);
    const QStringList errors = scripted.texts(QStringLiteral("error"));
    // Exactly one error box: a refused field is reported once, not once per check.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(expected), qPrintable(errors.front()));
    QCOMPARE(contentOf(file), saved);
}

// Typing an invalid latitude and moving to another site must refuse the move with one error. The
// selection goes back to row 0 and the typed text is kept for mending. Once the value is valid,
// the move happens and the edit is stored in the list.
void TestSitesDialog::wrongFieldKeepsTheSiteShown()
{
    DefaultLocale scoped(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    SiteList list;
    list.sites = {munich(), tromso()};
    list.current = 0;
    SitesDialog dialog(dir.filePath(QStringLiteral("sites.ini")));
    dialog.setSites(list);
    QCOMPARE(dialog.shownSite(), 0);
    dialog.latitudeEdit->setText(QStringLiteral("95"));
    dialog.siteList->setCurrentRow(1);
    // The error comes from the selection change itself, without any Save.
    QCOMPARE(scripted.texts(QStringLiteral("error")).size(), 1);
    QCOMPARE(dialog.shownSite(), 0);
    QCOMPARE(dialog.siteList->currentRow(), 0);
    QCOMPARE(dialog.latitudeEdit->text(), QStringLiteral("95"));
    // Mended, the move goes ahead and the edit is kept in the list.
    dialog.latitudeEdit->setText(QStringLiteral("48.5"));
    dialog.siteList->setCurrentRow(1);
    QCOMPARE(dialog.shownSite(), 1);
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("Tromsø"));
    // Leaving site 0 with a valid 48.5 commits that value into the list the dialog holds.
    QCOMPARE(dialog.sites().sites[0].latitudeDeg, 48.5);
}

// The list starts empty, and the added, named site is dropped by Cancel. No file is created and no
// message box appears.
void TestSitesDialog::cancelKeepsNothing()
{
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    const QString file = dir.filePath(QStringLiteral("sites.ini"));
    SitesDialog dialog(file);
    dialog.setSites({});
    dialog.addButton->click();
    dialog.nameEdit->setText(QStringLiteral("Nowhere"));
    dialog.cancelButton->click();
    QVERIFY(!QFile::exists(file));
    QVERIFY(scripted.shown.isEmpty());
}

// Marks Berlin (row 2) current, then removes Munich, the old current site at row 0. After saving,
// the current site is still Berlin even though its index has moved from 2 to 1. The mark follows
// the site, not the row.
void TestSitesDialog::makeCurrent()
{
    QTemporaryDir dir;
    ScriptedDialogs scripted;
    const QString file = dir.filePath(QStringLiteral("sites.ini"));
    SiteList list;
    list.sites = {munich(), tromso(), berlin()};
    list.current = 0;
    SitesDialog dialog(file);
    dialog.setSites(list);
    dialog.siteList->setCurrentRow(2);
    dialog.currentButton->click();
    // The current site's list entry carries a "(current)" suffix.
    QVERIFY(dialog.siteList->item(2)->text().endsWith(QStringLiteral("(current)")));
    dialog.siteList->setCurrentRow(0);
    dialog.removeButton->click();
    QVERIFY(dialog.save());
    const SiteListRead read = readSiteList(file);
    QCOMPARE(int(read.list.sites.size()), 2);
    QCOMPARE(read.list.currentSite()->name, QStringLiteral("Berlin"));
}

QTEST_MAIN(TestSitesDialog)
#include "tst_sitesdialog.moc"
