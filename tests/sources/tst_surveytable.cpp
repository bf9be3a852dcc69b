/*
 * Checks the tables that fill the source pages' lists: the survey names, the data-set list given
 * for each survey name, the lookup of a survey by name, the item lists of the other pages with
 * their default index, and the sky-map option texts with their default states. Data-set lists come
 * from ComboBox2ChangeItems as an optional, which is empty for a name that is not in the survey
 * list. The HiPS list depends on the installed Settings, so cleanup restores the default Settings
 * after each test to keep a custom authority from carrying over into later tests.
 */
#include "settings.h"
#include "surveytable.h"

#include <QTest>

// Needed so that Choices can serve as a column type in pageChoices_data.
Q_DECLARE_METATYPE(Choices)

// The survey list and what the data-set list shows for each survey, and
// the item lists of the other source pages with their defaults.
class TestSurveyTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultSurveyFillsItsDataSets();
    void eachSurveyStartsAtItsFirstDataSet_data();
    void eachSurveyStartsAtItsFirstDataSet();
    void unknownOrMiscasedSurveyLeavesTheList();
    void hipsEndsWithCtaFramOfTheSetAuthority();
    void pageChoices_data();
    void pageChoices();
    void skyMapOptions();
};

void TestSurveyTable::cleanup()
{
    // hipsEndsWithCtaFramOfTheSetAuthority installs custom Settings; without this reset, later
    // tests would see its HiPS names.
    installSettings(Settings());
}

void TestSurveyTable::defaultSurveyFillsItsDataSets()
{
    const Choices surveys = SurveyChoices();
    QCOMPARE(surveys.items, (QStringList{"Digitized Sky Survey", "Wide-field Infrared", "Sloan Digital Sky Survey",
                                         "Pan-STARRS1", "Alasky HiPS"}));
    QCOMPARE(surveys.defaultIndex, 0);
    // The default survey's name gives a list, so value() on the optional does not throw here.
    QCOMPARE(ComboBox2ChangeItems(surveys.items[surveys.defaultIndex]).value(),
             (QStringList{"DSS", "DSS1 Blue", "DSS1 Red", "DSS2 Red", "DSS2 Blue", "DSS2 IR"}));
}

void TestSurveyTable::eachSurveyStartsAtItsFirstDataSet_data()
{
    QTest::addColumn<QString>("survey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("DSS") << "Digitized Sky Survey" << 6 << "DSS" << "DSS2 IR";
    QTest::newRow("WISE") << "Wide-field Infrared" << 4 << "WISE 3.4" << "WISE 22";
    QTest::newRow("SDSS") << "Sloan Digital Sky Survey" << 11 << "SDSS Only" << "I Inverted Image";
    QTest::newRow("PS1") << "Pan-STARRS1" << 6 << "Mono g" << "Colors grz";
    // The HiPS list ends with the CTA-FRAM entry of the default authority.
    QTest::newRow("HiPS") << "Alasky HiPS" << 41 << "CDS/P/2MASS/H" << "fzu.cz/P/CTA-FRAM/survey/color";
}

void TestSurveyTable::eachSurveyStartsAtItsFirstDataSet()
{
    QFETCH(QString, survey);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QStringList items = ComboBox2ChangeItems(survey).value();
    QCOMPARE(items.size(), count);
    QCOMPARE(items.first(), first);
    QCOMPARE(items.last(), last);
    // removeDuplicates changes its list, so it works on a copy of the const list; the copy is
    // trimmed in place and the call returns how many entries it removed, so 0 means every entry is
    // unique.
    QCOMPARE(QStringList(items).removeDuplicates(), 0);
}

void TestSurveyTable::unknownOrMiscasedSurveyLeavesTheList()
{
    // The lookup is exact and case-sensitive: a lower-case name, an empty name, or a prefix such
    // as Pan-STARRS without the 1 gives no value.
    QVERIFY(!ComboBox2ChangeItems("alasky hips").has_value());
    QVERIFY(!ComboBox2ChangeItems("").has_value());
    QVERIFY(!FindSurvey("Pan-STARRS").has_value());
}

void TestSurveyTable::hipsEndsWithCtaFramOfTheSetAuthority()
{
    Settings custom;
    // The authority replaces the leading part of each CTA-FRAM entry in the HiPS list.
    custom.ctaFramAuthority = "example.org";
    installSettings(custom);
    const QStringList items = ComboBox2ChangeItems("Alasky HiPS").value();
    // Entries 36 to 40 are the last five of the 41 entries; only the four CTA-FRAM names change
    // with the authority.
    QCOMPARE(items.mid(36), (QStringList{"CDS/P/PanSTARRS/DR1/color-z-zg-g", "example.org/P/CTA-FRAM/survey/B",
                                         "example.org/P/CTA-FRAM/survey/R", "example.org/P/CTA-FRAM/survey/V",
                                         "example.org/P/CTA-FRAM/survey/color"}));
}

void TestSurveyTable::pageChoices_data()
{
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("atStart");
    QTest::newRow("survey field of view") << SurveyFovChoices() << QStringList{"0.5", "1", "2", "3"} << "1";
    QTest::newRow("SOHO data sets")
        << SolarDataSetChoices()
        << QStringList{"Nasa Soho Images Archive", "EIT 171", "EIT 195", "EIT 284", "EIT 304",
                       "SDO/HMI Continuum", "SDO/HMI Magnetogram", "LASCO C2", "LASCO C3"}
        << "Nasa Soho Images Archive";
    QTest::newRow("planet targets")
        << PlanetTargetChoices()
        << QStringList{"Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"} << "Moon";
    QTest::newRow("planet field of view")
        << PlanetFovChoices() << QStringList{"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5"} << "1";
    QTest::newRow("sky-map field of view")
        << SkyMapFovChoices() << QStringList{"5", "10", "15", "20", "25", "30", "35", "40", "45", "50"} << "25";
    QTest::newRow("colour schemes")
        << SkyMapColourSchemes()
        << QStringList{"Colour", "Black on White bg", "White on Black bg", "Night Vision (Red)"} << "Colour";
}

void TestSurveyTable::pageChoices()
{
    QFETCH(Choices, choices);
    QFETCH(QStringList, items);
    QFETCH(QString, atStart);
    QCOMPARE(choices.items, items);
    // value() gives an empty string when defaultIndex is out of range, so a bad default fails the
    // comparison instead of reading past the list.
    QCOMPARE(choices.items.value(choices.defaultIndex), atStart);
}

void TestSurveyTable::skyMapOptions()
{
    const QStringList texts = SkyMapOptionTexts();
    const QList<bool> states = SkyMapDefaultOptionStates();
    QCOMPARE(texts.size(), 10);
    QCOMPARE(states.size(), 10);
    QCOMPARE(texts.first(), QString("Ecliptic and equator"));
    QCOMPARE(texts[7], QString("Bayer/Flamsteed codes"));
    QCOMPARE(texts.last(), QString("South Up"));
    // Nine of the ten options start on; only the last, South Up, starts off.
    QCOMPARE(states.count(true), 9);
    QVERIFY(!states.last());
}

QTEST_GUILESS_MAIN(TestSurveyTable)
#include "tst_surveytable.moc"
