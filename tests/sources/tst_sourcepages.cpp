// The online-source pages of the image window as the window opens them and
// as their list and date events change them.

#include "numberbox.h"
#include "sourcepagesfixture.h"
#include "utctime.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QLineEdit>

class TestSourcePages : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void numberBoxesShowTheirPatterns_data();
    void numberBoxesShowTheirPatterns();
    void surveyChangeFillsTheDataSets_data();
    void surveyChangeFillsTheDataSets();
    void solarDataSetSwitchesTheDate();
    void solarDateStaysAnHourBehind_data();
    void solarDateStaysAnHourBehind();
    void moonPickerShowsTheHourOnly();
    void search_data();
    void search();
    void skyPositionFillsThePageInFront();
    void skyMapOptionsShowABoxChecked_data();
    void skyMapOptionsShowABoxChecked();
};

namespace {

// Returns the entry texts in list order, so a whole list is compared at once.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// One character per row, 'x' for checked and '.' otherwise. "xxxxxxxxx." means the first nine
// options are checked and the tenth is not.
QString checkStates(const QListWidget *list)
{
    QString states;
    for (int i = 0; i < list->count(); ++i)
        states += list->item(i)->checkState() == Qt::Checked ? u'x' : u'.';
    return states;
}

} // namespace

void TestSourcePages::startUp()
{
    // Merely opening the pages must show no dialog and request nothing.
    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.requests(), QStringList());

    // Sun: one hour before the current UTC time (07:30 at UTC+2).
    QCOMPARE(p.sun.form().DateTimePicker4->dateTime(), utc(2024, 7, 6, 4, 30));
    QCOMPARE(p.sun.form().DateTimePicker4->displayFormat(), QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(p.sun.form().DateTimePicker4->minimumDate(), QDate(2006, 1, 20));
    QCOMPARE(p.sun.form().Label33->text(), QStringLiteral("UTC"));
    QVERIFY(p.sun.form().DateTimePicker4->isEnabled());
    QCOMPARE(items(p.sun.form().ComboBox11),
             QStringList({"Nasa Soho Images Archive", "EIT 171", "EIT 195", "EIT 284", "EIT 304", "SDO/HMI Continuum",
                          "SDO/HMI Magnetogram", "LASCO C2", "LASCO C3"}));
    QCOMPARE(p.sun.form().ComboBox11->currentIndex(), 0);
    QCOMPARE(p.sun.form().Button10->text(), QStringLiteral("Get Image"));

    // Moon.
    QCOMPARE(p.moon.form().DateTimePicker1->dateTime(), utc(2024, 7, 6, 5, 30));
    // "HH:00" shows the hour with literal zeros for the minutes; moonPickerShowsTheHourOnly checks
    // that the stored minutes survive.
    QCOMPARE(p.moon.form().DateTimePicker1->displayFormat(), QStringLiteral("dd/MM/yyyy  HH:00"));
    QCOMPARE(p.moon.form().DateTimePicker1->minimumDate(), QDate(2011, 1, 1));
    QCOMPARE(p.moon.form().CheckBox4->text(), QStringLiteral("HiRes and Labeled"));
    QVERIFY(!p.moon.form().CheckBox4->isChecked());
    // RightToLeft places the check box's indicator after its text.
    QCOMPARE(p.moon.form().CheckBox4->layoutDirection(), Qt::RightToLeft);
    QVERIFY(p.moon.form().RadioButton1->isChecked());
    QCOMPARE(p.moon.form().RadioButton1->text() + "/" + p.moon.form().RadioButton2->text(), QStringLiteral("Up/Down"));
    QCOMPARE(p.moon.form().Button6->text(), QStringLiteral("Get Image"));

    // Sol.Sys.
    QCOMPARE(p.solSys.form().DateTimePicker2->dateTime(), utc(2024, 7, 6, 5, 30));
    QCOMPARE(p.solSys.form().DateTimePicker2->displayFormat(), QStringLiteral("dd/MM/yyyy  HH:mm"));
    QCOMPARE(p.solSys.form().DateTimePicker2->minimumDateTime(), utc(1970, 1, 1, 0, 0));
    QCOMPARE(p.solSys.form().DateTimePicker2->maximumDateTime(),
             QDateTime(QDate(2050, 1, 31), QTime(23, 59, 59), Qt::UTC));
    QCOMPARE(items(p.solSys.form().ComboBox7),
             QStringList({"Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"}));
    QCOMPARE(p.solSys.form().ComboBox7->currentText(), QStringLiteral("Moon"));
    QCOMPARE(items(p.solSys.form().ComboBox8), QStringList({"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5"}));
    QCOMPARE(p.solSys.form().ComboBox8->currentText(), QStringLiteral("1"));
    QVERIFY(!p.solSys.form().CheckBox3->isChecked());
    QCOMPARE(p.solSys.form().CheckBox3->layoutDirection(), Qt::RightToLeft);

    // Surveys.
    QCOMPARE(items(p.surveys.form().ComboBox2), QStringList({"Digitized Sky Survey", "Wide-field Infrared",
                                                      "Sloan Digital Sky Survey", "Pan-STARRS1", "Alasky HiPS"}));
    QCOMPARE(p.surveys.form().ComboBox2->currentIndex(), 0);
    QCOMPARE(items(p.surveys.form().ComboBox3),
             QStringList({"DSS", "DSS1 Blue", "DSS1 Red", "DSS2 Red", "DSS2 Blue", "DSS2 IR"}));
    QCOMPARE(p.surveys.form().ComboBox3->currentText(), QStringLiteral("DSS"));
    // The popup view has its own minimum width of 290 pixels, separate from the box's width.
    QCOMPARE(p.surveys.form().ComboBox3->view()->minimumWidth(), 290);
    QCOMPARE(items(p.surveys.form().ComboBox4), QStringList({"0.5", "1", "2", "3"}));
    QCOMPARE(p.surveys.form().ComboBox4->currentText(), QStringLiteral("1"));
    QCOMPARE(p.surveys.form().Button1->text(), QStringLiteral("Get Image"));

    // Sky Maps.
    QCOMPARE(p.skyMaps.form().DateTimePicker3->dateTime(), utc(2024, 7, 6, 5, 30));
    QCOMPARE(items(p.skyMaps.form().ComboBox9), QStringList({"5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}));
    QCOMPARE(p.skyMaps.form().ComboBox9->currentText(), QStringLiteral("25"));
    QCOMPARE(items(p.skyMaps.form().ComboBox1),
             QStringList({"Colour", "Black on White bg", "White on Black bg", "Night Vision (Red)"}));
    QCOMPARE(p.skyMaps.form().ComboBox1->currentIndex(), 0);
    QStringList options;
    for (int i = 0; i < p.skyMaps.form().CheckListBox1->count(); ++i)
        options << p.skyMaps.form().CheckListBox1->item(i)->text();
    QCOMPARE(options, QStringList({"Ecliptic and equator", "Moon and planets", "Deep sky objects", "Const. Outlines",
                                   "Const. Abb. Names", "Const. Boundaries", "Star Names", "Bayer/Flamsteed codes",
                                   "Star Magnitudes", "South Up"}));
    QCOMPARE(checkStates(p.skyMaps.form().CheckListBox1), QStringLiteral("xxxxxxxxx."));
    QCOMPARE(p.skyMaps.form().Button8->text(), QStringLiteral("Get Map"));

    // The page start-up leaves the picture and its state alone.
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
}

void TestSourcePages::numberBoxesShowTheirPatterns_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");

    // NumberBox1 shows RA with three decimals and two integer digits, so 5.575 becomes "05.575"
    // and 23.9999 rounds to "24.000" in the text. NumberBox2 always shows a sign, "+0.000" for
    // zero, but pads no integer digit, as "-5.391" shows. NumberBox3 and NumberBox4 keep two
    // decimals, so 5.575 becomes "05.58".
    QTest::newRow("RA default") << "NumberBox1" << 5.575 << "en_US" << "05.575";
    QTest::newRow("RA two digits") << "NumberBox1" << 23.9999 << "en_US" << "24.000";
    QTest::newRow("Dec default") << "NumberBox2" << 22.017 << "en_US" << "+22.017";
    QTest::newRow("Dec south") << "NumberBox2" << -5.391 << "en_US" << "-5.391";
    QTest::newRow("Dec zero") << "NumberBox2" << 0.0 << "en_US" << "+0.000";
    QTest::newRow("Dec comma") << "NumberBox2" << -5.391 << "de_DE" << "-5,391";
    QTest::newRow("map RA") << "NumberBox3" << 5.575 << "en_US" << "05.58";
    QTest::newRow("map RA comma") << "NumberBox3" << 12.5 << "de_DE" << "12,50";
    QTest::newRow("map Dec") << "NumberBox4" << 22.017 << "en_US" << "+22.02";
    QTest::newRow("map Dec south") << "NumberBox4" << -30.25 << "en_US" << "-30.25";
}

void TestSourcePages::numberBoxesShowTheirPatterns()
{
    QFETCH(QString, box);
    QFETCH(double, value);
    QFETCH(QString, locale);
    QFETCH(QString, shown);

    SourcePagesFixture f;
    // QLocale takes names such as "en_US" and "de_DE". The default is set before openWithPages, so
    // the boxes are created under the row's locale.
    QLocale::setDefault(QLocale(locale));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    auto *field = w.findChild<NumberBox *>(box);
    QVERIFY(field);
    field->setValue(value);
    QCOMPARE(field->text(), shown);
    // The text is rounded, but value() still returns the exact value set, e.g. 23.9999 rather than
    // 24.
    QCOMPARE(field->value(), value);

    // Typed back in the shown form, the value reads again.
    field->setText(shown);
    field->setModified(true);
    field->commit();
    // The shown text is unchanged after the commit, so each pattern reads its own output back.
    QCOMPARE(field->text(), shown);
}

void TestSourcePages::surveyChangeFillsTheDataSets_data()
{
    QTest::addColumn<int>("survey");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // survey is the ComboBox2 index (0 is Digitized Sky Survey, 4 is Alasky HiPS), followed by the
    // data-set count and the first and last entries expected after the change.
    QTest::newRow("Wide-field Infrared") << 1 << 4 << "WISE 3.4" << "WISE 22";
    QTest::newRow("Sloan") << 2 << 11 << "SDSS Only" << "I Inverted Image";
    QTest::newRow("Pan-STARRS1") << 3 << 6 << "Mono g" << "Colors grz";
    QTest::newRow("Alasky HiPS") << 4 << 41 << "CDS/P/2MASS/H" << "fzu.cz/P/CTA-FRAM/survey/color";
    QTest::newRow("back to DSS") << 0 << 6 << "DSS" << "DSS2 IR";
}

void TestSourcePages::surveyChangeFillsTheDataSets()
{
    QFETCH(int, survey);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().ComboBox4->setCurrentIndex(3);
    p.surveys.form().NumberBox1->setValue(12.5);
    // (survey + 1) % 5 always differs from survey, so the last setCurrentIndex is a real change.
    // QComboBox emits no change signal when the index stays the same. For "back to DSS" the steps
    // are 0, then 1 (Wide-field Infrared, four sets), then data set 3, then 0 again.
    p.surveys.form().ComboBox2->setCurrentIndex((survey + 1) % 5);
    // Index 3 exists in every list reached this way, and choosing it makes the later reset to
    // index 0 visible.
    p.surveys.form().ComboBox3->setCurrentIndex(3);
    p.surveys.form().ComboBox2->setCurrentIndex(survey);

    QCOMPARE(p.surveys.form().ComboBox3->count(), count);
    QCOMPARE(p.surveys.form().ComboBox3->currentIndex(), 0);
    QCOMPARE(p.surveys.form().ComboBox3->currentText(), first);
    QCOMPARE(p.surveys.form().ComboBox3->itemText(count - 1), last);
    // Nothing else is reset and nothing is fetched.
    QCOMPARE(p.surveys.form().ComboBox4->currentText(), QStringLiteral("3"));
    QCOMPARE(p.surveys.form().NumberBox1->value(), 12.5);
    QCOMPARE(f.requests(), QStringList());
}

void TestSourcePages::solarDataSetSwitchesTheDate()
{
    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.sun.form().ComboBox11->setCurrentIndex(4); // "EIT 304"
    // Index 4 swaps the UTC label for an italic "Last Image Only" and disables the date picker.
    QCOMPARE(p.sun.form().Label33->text(), QStringLiteral("Last Image Only"));
    QVERIFY(p.sun.form().Label33->font().italic());
    QVERIFY(!p.sun.form().DateTimePicker4->isEnabled());

    // Index 0, the archive entry, restores the label, its font and the picker.
    p.sun.form().ComboBox11->setCurrentIndex(0);
    QCOMPARE(p.sun.form().Label33->text(), QStringLiteral("UTC"));
    QVERIFY(!p.sun.form().Label33->font().italic());
    QVERIFY(p.sun.form().DateTimePicker4->isEnabled());
}

void TestSourcePages::solarDateStaysAnHourBehind_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("picked");
    QTest::addColumn<QDateTime>("kept");

    // The clock is local time; the limit is that wall clock less an hour.
    const QDateTime morning(QDate(2024, 7, 6), QTime(7, 30), Qt::OffsetFromUTC, 2 * 3600);
    QTest::newRow("future date") << morning << utc(2024, 7, 9, 4, 30) << utc(2024, 7, 6, 6, 30);
    QTest::newRow("past date stays") << morning << utc(2023, 3, 1, 4, 30) << utc(2023, 3, 1, 4, 30);
    QTest::newRow("just before the limit") << morning << utc(2024, 7, 6, 6, 29) << utc(2024, 7, 6, 6, 29);
    // At 00:20 local time the limit, 23:20, falls on the previous day, so a pick of 00:10 on 6
    // July moves back to 5 July.
    const QDateTime afterMidnight(QDate(2024, 7, 6), QTime(0, 20), Qt::OffsetFromUTC, 2 * 3600);
    QTest::newRow("first hour after midnight") << afterMidnight << utc(2024, 7, 6, 0, 10) << utc(2024, 7, 5, 23, 20);
}

void TestSourcePages::solarDateStaysAnHourBehind()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, picked);
    QFETCH(QDateTime, kept);

    SourcePagesFixture f;
    // f.now is set before openWithPages, so the pages use this clock from the start.
    f.now = now;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.sun.form().DateTimePicker4->setDateTime(picked);
    QCOMPARE(p.sun.form().DateTimePicker4->dateTime(), kept);

    // Dates before 20 January 2006 cannot be chosen.
    p.sun.form().DateTimePicker4->setDate(QDate(2005, 12, 1));
    QCOMPARE(p.sun.form().DateTimePicker4->date(), QDate(2006, 1, 20));
}

void TestSourcePages::skyMapOptionsShowABoxChecked_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("checked");
    QTest::newRow("Ecliptic and equator, checked") << 0 << true;
    QTest::newRow("South Up, unchecked") << 9 << false;
    QTest::newRow("Star Names, unchecked by the user") << 6 << false;
}

// On the dark page an unchecked option still shows its box: the pixels where
// the box is drawn are not all the list's black.
void TestSourcePages::skyMapOptionsShowABoxChecked()
{
    QFETCH(int, option);
    QFETCH(bool, checked);
    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // Index 5 brings the Sky Maps page to the front. The window is shown and exposed so the list
    // has real geometry and grab() paints it as on screen.
    w.SelectImgSource->setCurrentIndex(5);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QListWidget *list = p.skyMaps.form().CheckListBox1;
    QListWidgetItem *item = list->item(option);
    // Option 0 starts checked and stays checked, option 9 starts unchecked, and option 6 starts
    // checked and is unchecked here, so both starting and changed states are drawn.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    // Scrolling brings the row into the viewport, so visualItemRect and the grab cover it.
    list->scrollToItem(item);

    const QRect row = list->visualItemRect(item);
    const QImage shot = list->viewport()->grab(row).toImage();
    // The box lies before the text, in the first 14 pixels of the row.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < std::min(14, shot.width()); ++x)
            colours.insert(shot.pixel(x, y) & 0xffffff);
    QVERIFY2(colours.size() > 1, "no box is drawn");
    // Yellow must appear in the box area exactly when the item is checked; the check above already
    // requires more than one colour either way.
    QCOMPARE(colours.contains(qRgb(255, 255, 0) & 0xffffff), checked);
}

void TestSourcePages::moonPickerShowsTheHourOnly()
{
    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.moon.form().DateTimePicker1->setDateTime(utc(2024, 7, 6, 14, 37));
    // The text shows 14:00 while dateTime keeps 14:37, so the format hides the minutes without
    // rounding the value.
    QCOMPARE(p.moon.form().DateTimePicker1->text(), QStringLiteral("06/07/2024  14:00"));
    QCOMPARE(p.moon.form().DateTimePicker1->dateTime(), utc(2024, 7, 6, 14, 37));
}

void TestSourcePages::search_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("foundText");

    const QString messier = QStringLiteral("M 31 Andromeda Galaxy\r\nAndromeda (mag 3.4)");
    const QString ngc = QStringLiteral("NGC 224 Andromeda Galaxy, Sb\r\nAndromeda (mag 3.4)");
    // Page 4 is Surveys and page 5 is Sky Maps; questions counts confirmation dialogs. " m 31 "
    // matches despite blanks and lower case, but "M031" does not. A Messier hit moves the position
    // without asking, while NGC asks once and the scripted answer decides. An empty NGC text asks
    // nothing and finds nothing.
    QTest::newRow("Surveys, Messier") << 4 << "Messier" << " m 31 " << true << 0 << true << messier;
    QTest::newRow("Surveys, Messier M031 finds nothing") << 4 << "Messier" << "M031" << true << 0 << false << QString();
    QTest::newRow("Surveys, NGC with OK") << 4 << "NGC" << "224" << true << 1 << true << ngc;
    QTest::newRow("Surveys, NGC cancelled") << 4 << "NGC" << "224" << false << 1 << false << QString();
    QTest::newRow("Sky Maps, Messier") << 5 << "Messier" << "M31" << true << 0 << true << messier;
    QTest::newRow("Sky Maps, NGC with OK") << 5 << "NGC" << "224" << true << 1 << true << ngc;
    QTest::newRow("Sky Maps, NGC cancelled") << 5 << "NGC" << "224" << false << 1 << false << QString();
    QTest::newRow("Sky Maps, empty NGC text asks nothing") << 5 << "NGC" << "" << true << 0 << false << QString();
}

void TestSourcePages::search()
{
    QFETCH(int, page);
    QFETCH(QString, catalogue);
    QFETCH(QString, text);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(bool, found);
    QFETCH(QString, foundText);

    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    w.SelectImgSource->setCurrentIndex(page);
    // One scripted answer is queued; rows that expect no question leave it unused.
    f.scripted.confirmAnswers = {answer};
    QComboBox *choice = page == 4 ? p.surveys.form().ComboBox5 : p.skyMaps.form().ComboBox10;
    QLineEdit *edit = page == 4 ? p.surveys.form().Edit1 : p.skyMaps.form().Edit2;
    NumberBox *ra = page == 4 ? p.surveys.form().NumberBox1 : p.skyMaps.form().NumberBox3;
    NumberBox *dec = page == 4 ? p.surveys.form().NumberBox2 : p.skyMaps.form().NumberBox4;
    QPushButton *button = page == 4 ? p.surveys.form().Button2 : p.skyMaps.form().Button9;
    QCOMPARE(choice->currentText(), QStringLiteral("Messier"));
    // Both pages start on Messier and limit the entry to seven characters.
    QCOMPARE(edit->maxLength(), 7);

    choice->setCurrentText(catalogue);
    edit->setText(text);
    button->click();

    const QStringList asked = f.scripted.texts(QStringLiteral("confirm"));
    QCOMPARE(asked.size(), questions);
    if (questions)
        QCOMPARE(asked.first(), QStringLiteral("Found Object:\r\nNGC  224\r\nAndromeda (mag 3.4)\r\nAndromeda Galaxy, Sb"
                                               "\r\n\r\nSlew to RA 0.712 Dec 41.269 ?"));
    // Without a hit, or after a cancel, the position keeps its start-up 5.575 / 22.017 and
    // foundObject.Text stays empty. A hit moves it to RA 0.712, Dec 41.269.
    QCOMPARE(ra->value(), found ? 0.712 : 5.575);
    QCOMPARE(dec->value(), found ? 41.269 : 22.017);
    QCOMPARE(p.foundObject.Text, foundText);
}

void TestSourcePages::skyPositionFillsThePageInFront()
{
    SourcePagesFixture f;
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;

    // Only Surveys and Sky Maps take it, and only when in front.
    emit w.pageNotices().skyPositionTaken(SourcePage::Images, 1.5, 10.25);
    QCOMPARE(p.surveys.form().NumberBox1->value(), 5.575);
    QCOMPARE(p.skyMaps.form().NumberBox3->value(), 5.575);
    emit w.pageNotices().skyPositionTaken(SourcePage::Surveys, 1.5, 10.25);
    QCOMPARE(p.surveys.form().NumberBox1->value(), 1.5);
    QCOMPARE(p.surveys.form().NumberBox2->value(), 10.25);
    QCOMPARE(p.skyMaps.form().NumberBox3->value(), 5.575);
    emit w.pageNotices().skyPositionTaken(SourcePage::SkyMaps, 2.5, -20.5);
    QCOMPARE(p.skyMaps.form().NumberBox3->value(), 2.5);
    QCOMPARE(p.skyMaps.form().NumberBox4->value(), -20.5);
    QCOMPARE(p.surveys.form().NumberBox1->value(), 1.5);
}

// QTEST_MAIN creates a QApplication, which the widgets, window exposure and grab need.
QTEST_MAIN(TestSourcePages)
#include "tst_sourcepages.moc"
