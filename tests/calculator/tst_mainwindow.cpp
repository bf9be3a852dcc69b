// The main window driven as a user drives it: its caption, shape and
// captions, the sensor list with its filters, the optics worked out from
// the chosen sensor and telescope, and the notices the image window gets.
// The menus have tests of their own.

#include "mainwindowfixture.h"
#include "accessibility.h"

#include "applicationstyle.h"
#include "buildversion.h"

#include "cameraoptics.h"
#include "optics.h"
#include "recordingimagewindow.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QStyleOptionButton>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// Each test opens a fresh window on its own MainWindowFixture folder, so no files or window are
// shared between tests.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void caption_data();
    void caption();
    void windowAndListShape();
    void startWithoutSensorFile();
    void captionsFitTheirControls();
    void workedExample_data();
    void workedExample();
    void filters_data();
    void filters();
    void programmaticFilterSelectionDoesNotRefill();
    void filterListsOpenInTheirOwnFont();
    void rowChoiceShowsAndNotifies();
    void stepperStopsAtFour();
    void focalLengthAndApertureClamped_data();
    void focalLengthAndApertureClamped();
};

void TestMainWindow::caption_data()
{
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("caption");
    // The third version part becomes the build number, so 0.98.36 reads "Version 0.98 Build 36".
    // Without a version, the caption ends right after "Version ".
    QTest::newRow("version 0.98.36") << true << "Korvane Version 0.98 Build 36";
    QTest::newRow("no version") << false << "Korvane Version ";
}

void TestMainWindow::caption()
{
    QFETCH(bool, hasVersion);
    QFETCH(QString, caption);
    const std::optional<ProgramVersion> version =
        hasVersion ? std::optional<ProgramVersion>(ProgramVersion{0, 98, 36}) : std::nullopt;
    QCOMPARE(versionCaption(version), caption);
}

void TestMainWindow::windowAndListShape()
{
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();

    QCOMPARE(form.windowTitle(), QStringLiteral("Korvane Version ") + buildVersionText());
    // The size is checked on the central widget, which excludes the window frame and its
    // decorations.
    QCOMPARE(form.centralWidget()->size(), QSize(629, 624));
    QCOMPARE(form.pos(), QPoint(65, 131));
    // Neither the minimize nor the maximize hint may be set.
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    QStringList menu;
    // Actions without an object name are skipped. Mnemonic markers are stripped before comparing
    // with the expected captions.
    for (QAction *action : form.findChildren<QAction *>())
        if (!action->objectName().isEmpty())
            menu << action->objectName() + QLatin1Char('=') + accessibility::withoutMnemonic(action->text());
    for (const char *item : {"Loaddefault1=Load default", "Savedefault=Save as Default", "Load1=Load ...",
                             "Saveas1=Save as ...", "Exit1=Exit", "UpdSensList=Sensors Database",
                             "UpdateImages1=Images Database", "Korvane_Update=Korvane", "Credits=Credits",
                             "About=About"})
        QVERIFY2(menu.contains(QString::fromUtf8(item)), item);

    // The manufacturer list holds each run of the file once.
    QStringList manufacturers;
    for (int i = 0; i < form.ComboBox1->count(); ++i)
        manufacturers << form.ComboBox1->itemText(i);
    // Consecutive entries of one manufacturer make one item. The file runs Alpha, Beta, Delta,
    // Gamma, Alpha, so Alpha appears twice after the "*" entry.
    QCOMPARE(manufacturers, QStringList({"*", "Alpha", "Beta", "Delta", "Gamma", "Alpha"}));

    auto *grid = form.StringGrid1;
    QStringList header;
    for (int column = 0; column < 4; ++column)
        header << grid->horizontalHeaderItem(column)->text();
    QCOMPARE(header, QStringList({"Manuf.", "Model", "Resolution", "Px Size (µm)"}));
    // Column 4 is hidden yet still holds a value, "0" for the first row.
    QVERIFY(grid->isColumnHidden(4));
    QCOMPARE(grid->columnWidth(1), 106);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QStringList firstRow;
    for (int column = 0; column < 5; ++column)
        firstRow << grid->item(0, column)->text();
    // Pixel size is shown without a leading zero, so 0.8 µm reads ".8".
    QCOMPARE(firstRow, QStringList({"Alpha", "A1", "1000x1000", ".8x.8", "0"}));
    QCOMPARE(form.Label33->text(), QStringLiteral("[7 entries]"));
}

// Under the application-wide style: its button padding must not reach the
// main window's small buttons, and "inches" stays clear of its group's border.
void TestMainWindow::captionsFitTheirControls()
{
    // The style sheet is set before the window is made, so the window is polished with it. The
    // guard clears the style even when a check fails and the test returns early.
    qApp->setStyleSheet(applicationStyleSheet());
    const auto resetStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QPushButton *button : {form.Button3, form.Button4, form.Button7}) {
        button->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The width available for text is what the style leaves after its padding, not the
        // button's full width.
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= contents.width(),
                 qPrintable(QStringLiteral("%1: %2 in %3").arg(button->text()).arg(button->fontMetrics().horizontalAdvance(button->text())).arg(contents.width())));
    }
    auto *inches = form.findChild<QLabel *>(QStringLiteral("Label16"));
    QVERIFY(inches);
    QVERIFY(inches->fontMetrics().horizontalAdvance(inches->text()) <= inches->width());
    // geometry().right() is x + width − 1, so the label must end left of the group's last pixel
    // column.
    QVERIFY(inches->geometry().right() < form.GroupBox2->width() - 1); // inside the 1-pixel border
}

void TestMainWindow::startWithoutSensorFile()
{
    MainWindowFixture f;
    // Neither sensor.lst nor _Default.ini is written here.
    TForm1 &form = f.open();

    // The fixture's scripted dialogs record error texts instead of showing them; exactly one error
    // is expected.
    const QStringList errors = f.scripted.texts(QStringLiteral("error"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QLatin1String("sensor.lst")), qPrintable(errors.first()));
    QCOMPARE(form.windowTitle(), versionCaption(programVersion()));
    QCOMPARE(form.ComboBox1->count(), 0);
    QCOMPARE(form.StringGrid1->rowCount(), 0);
    QCOMPARE(form.StringGrid1->horizontalHeaderItem(0)->text(), QString());
    // These values differ from the 1409 and 400 that the configuration reader gives for a missing
    // file.
    QCOMPARE(fieldText(form, "NumberBox5"), QStringLiteral("100"));
    QCOMPARE(fieldText(form, "NumberBox6"), QStringLiteral("10"));
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("1"));
}

// The filter lists build their drop-down list when first opened; it shows
// the list's own face and size.
void TestMainWindow::filterListsOpenInTheirOwnFont()
{
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QComboBox *list = form.ComboBox4;
    // Opening the popup builds the list. QTRY_VERIFY keeps polling until the view becomes visible.
    list->showPopup();
    QTRY_VERIFY(list->view()->isVisible());
    // Only family and pixel size are compared, not the whole font.
    QCOMPARE(list->view()->font().family(), list->font().family());
    QCOMPARE(list->view()->font().pixelSize(), list->font().pixelSize());
    list->hidePopup();
}

void TestMainWindow::workedExample_data()
{
    QTest::addColumn<int>("binning");
    QTest::addColumn<QStringList>("fields");

    // Traced for A2 at 1409 mm focal length and 400 mm aperture: focal ratio 1409/400 = 3.52;
    // sensor 17.69 × 13.38 mm with a 22.2 mm diagonal; 206.265 × 3.8 / 1409 = 0.556 arcsec per
    // pixel; 17.69 / 1409 rad × 3437.75 = 43.17 arcmin; 4656 × 3520 = 16.39 Mpx.
    QTest::newRow("binning 1") << 1
                               << QStringList{"NumberBox7=3.52",   "NumberBox17=17.7",  "NumberBox18=13.4",
                                              "NumberBox23=22.2",  "NumberBox24=0.87",  "Label39=arctan",
                                              "Label8=Minutes (')", "NumberBox15=43.17", "NumberBox16=32.64",
                                              "NumberBox20=54.12", "NumberBox22=0.391", "NumberBox13=0.556",
                                              "NumberBox14=0.556", "NumberBox19=16.39", "NumberBox21=16.39",
                                              "NumberBox11=4656",  "NumberBox9=3.80",   "NumberBox25=3.1",
                                              "NumberBox26=3.8",   "NumberBox27=4.5",   "NumberBox28=5.4",
                                              "NumberBox29=7.7"};
    // Binning 2 halves the pixel counts to 2328 × 1760, doubles the pixel size to 7.60 µm and the
    // scale to 1.113, and gives 4.10 Mpx. The field of view and the unbinned 16.39 Mpx stay the
    // same.
    QTest::newRow("binning 2") << 2
                               << QStringList{"NumberBox8=2",       "NumberBox11=2328",  "NumberBox12=1760",
                                              "NumberBox9=7.60",    "NumberBox10=7.60",  "NumberBox13=1.113",
                                              "NumberBox14=1.113",  "NumberBox21=4.10",  "NumberBox15=43.17",
                                              "NumberBox16=32.64",  "NumberBox19=16.39", "NumberBox27=4.5"};
}

void TestMainWindow::workedExample()
{
    QFETCH(int, binning);
    QFETCH(QStringList, fields);

    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"), 1, 1409, 400);
    TForm1 &form = f.open();
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A2"));
    // Binning starts at 1 and each up click adds one, so binning − 1 clicks reach the row's value.
    for (int step = 1; step < binning; ++step)
        form.UpDown1->upButton()->click();

    QStringList shown;
    // Each field is rebuilt as "name=text", so a mismatch names the field in the failure output.
    for (const QString &field : fields)
        shown << field.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                + fieldText(form, field.section(QLatin1Char('='), 0, 0));
    QCOMPARE(shown, fields);
    // The stored field of view must match as well as the displayed one.
    QCOMPARE(QString::number(form.CameraOptics.FovXArcmin, 'f', 2), QStringLiteral("43.17"));
    QCOMPARE(QString::number(form.CameraOptics.FovYArcmin, 'f', 2), QStringLiteral("32.64"));
}

void TestMainWindow::filters_data()
{
    QTest::addColumn<QList<int>>("choices"); // positions in ComboBox1..4
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("megapixels"); // shown for the first listed sensor

    QTest::newRow("manufacturer of two runs")
        << QList<int>{1, 0, 0, 0} << QStringList{"Alpha A1", "Alpha A2", "Alpha A9"} << "1.00";
    QTest::newRow("its second entry") << QList<int>{5, 0, 0, 0} << QStringList{"Alpha A1", "Alpha A2", "Alpha A9"}
                                      << "1.00";
    // Megapixel bands as the rows expect them. Band 1 takes 1.00 and 0.31. Band 2 takes 1.00 and
    // 1.23. Band 3 takes 9 and the 10 of A9. Band 4 takes 10 and above, but not 9.
    QTest::newRow("<=1 holds 1.0 Mpx") << QList<int>{0, 1, 0, 0} << QStringList{"Alpha A1", "Gamma Dup"} << "1.00";
    QTest::newRow(">=1 & <=3 holds 1.0 Mpx")
        << QList<int>{0, 2, 0, 0} << QStringList{"Alpha A1", "Beta Dup"} << "1.00";
    QTest::newRow(">=3 & <=8 runs to 10") << QList<int>{0, 3, 0, 0} << QStringList{"Beta TC-211", "Alpha A9"}
                                          << "9.00";
    QTest::newRow(">=8 starts at 10") << QList<int>{0, 4, 0, 0}
                                      << QStringList{"Alpha A2", "Delta Q4", "Alpha A9"} << "16.39";
    // By diagonal, band 1 holds 1.13, 6.0, 6.35 and 4.48 mm, and band 2 also holds Q4's 6.35 mm,
    // so that boundary belongs to both bands.
    QTest::newRow("<=1/4\" holds 6.35 mm")
        << QList<int>{0, 0, 1, 0} << QStringList{"Alpha A1", "Beta Dup", "Delta Q4", "Gamma Dup"} << "1.00";
    QTest::newRow(">=1/4\" <=1/2\" holds 6.35 mm") << QList<int>{0, 0, 2, 0} << QStringList{"Delta Q4"} << "19.35";
    // Type matching is case-sensitive: Delta Q4's "Cmos" is not listed under CMOS, while "CMOS
    // mono" and "CMOS colour" are.
    QTest::newRow("CCD") << QList<int>{0, 0, 0, 1} << QStringList{"Beta Dup", "Beta TC-211"} << "1.23";
    QTest::newRow("CMOS, case matters") << QList<int>{0, 0, 0, 2}
                                        << QStringList{"Alpha A1", "Alpha A2", "Gamma Dup", "Alpha A9"} << "1.00";
    // With nothing listed, A2 and its 16.39 Mpx stay on show from start-up.
    QTest::newRow("nothing passes") << QList<int>{0, 0, 4, 0} << QStringList{} << "16.39";
}

void TestMainWindow::filters()
{
    QFETCH(QList<int>, choices);
    QFETCH(QStringList, listed);
    QFETCH(QString, megapixels);

    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    QComboBox *lists[] = {form.ComboBox1, form.ComboBox2, form.ComboBox3, form.ComboBox4};
    // Position 0 leaves a list alone. The other choices are made in list order, and the filters
    // combine.
    for (int i = 0; i < 4; ++i)
        if (choices[i] != 0)
            chooseFilter(lists[i], choices[i]);

    QCOMPARE(listedSensors(form), listed);
    QCOMPARE(form.Label33->text(), QStringLiteral("[%1 entries]").arg(listed.size()));
    // The first sensor of the new list is shown and computed; with none
    // listed the sensor shown before stays.
    QCOMPARE(shownSensor(form), listed.isEmpty() ? QStringLiteral("Alpha A2") : listed.first());
    QCOMPARE(fieldText(form, "NumberBox19"), megapixels);
}

void TestMainWindow::programmaticFilterSelectionDoesNotRefill()
{
    MainWindowFixture f;
    f.writeSensors();
    TForm1 &form = f.open();
    // Setting the index without emitting activated must leave all 7 rows listed.
    form.ComboBox4->setCurrentIndex(1);
    QCOMPARE(form.StringGrid1->rowCount(), 7);
}

void TestMainWindow::rowChoiceShowsAndNotifies()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    // Start-up keeps the field of view of the configured sensor for the
    // image window to take when it is made, and tells no window of it:
    // the image window is made after the main window and is told nothing
    // when it is connected either.
    OpticsInput a2;
    // The configured A2 on the default telescope, used to compare with what start-up stored.
    a2.pixelsX = 4656;
    a2.pixelsY = 3520;
    a2.pixelSizeX = a2.pixelSizeY = 3.8;
    a2.focalLength = 1409;
    a2.aperture = 400;
    a2.binning = 1;
    QCOMPARE(form.CameraOptics.FovXArcmin, computeOptics(a2, 2).fovXArcmin);
    RecordingImageWindow imageWindow;
    // Connecting the image window must send it no notice.
    form.setCompanionWindows(&imageWindow, nullptr, nullptr);
    QCOMPARE(imageWindow.noticeCount(), 0);

    form.show();
    form.StringGrid1->setFocus();
    // Start-up has the configured A2 on row 1, so Down moves to row 2, Beta Dup.
    QTest::keyClick(form.StringGrid1, Qt::Key_Down);
    QCOMPARE(shownSensor(form), QStringLiteral("Beta Dup"));
    QCOMPARE(fieldText(form, "NumberBox1"), QStringLiteral("1280"));
    // The fixture gives Beta Dup no camera text, and the memo is expected to show none.
    QCOMPARE(form.Memo1->toPlainText(), QString());
    // 1280 × 3.75 µm = 4.8 mm by 960 × 3.75 µm = 3.6 mm, which gives a 6.0 mm diagonal.
    QCOMPARE(fieldText(form, "NumberBox23"), QStringLiteral("6.0"));
    // A key change may send more than one notice. At least one is required, and the last one must
    // be notice 1.
    QVERIFY(imageWindow.noticeCount() >= 1);
    QCOMPARE(imageWindow.lastNotice(), 1);
    // the notice carries the new field of view
    QCOMPARE(imageWindow.lastOptics().FovXArcmin, form.CameraOptics.FovXArcmin);
    QCOMPARE(imageWindow.lastOptics().FovYArcmin, form.CameraOptics.FovYArcmin);
    QVERIFY(imageWindow.lastOptics().FovXArcmin != computeOptics(a2, 2).fovXArcmin);

    // a mouse click computes once; on the row already chosen it shows the
    // stored sensor again
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *grid = form.StringGrid1;
    // Clicks the model column of a row, then lets pending events run before the checks.
    const auto clickRow = [grid](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 1)).center());
        QCoreApplication::processEvents();
    };
    const int notices = imageWindow.noticeCount();
    // Row 1 holds A2, and a single click must add exactly one notice.
    clickRow(1);
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A2"));
    QCOMPARE(imageWindow.noticeCount(), notices + 1);
    // After the shown name is edited, clicking the row already chosen restores the stored A2 and
    // notifies again.
    form.Edit1->setText(QStringLiteral("edited"));
    clickRow(1);
    QCOMPARE(shownSensor(form), QStringLiteral("Alpha A2"));
    QCOMPARE(imageWindow.noticeCount(), notices + 2);
}

void TestMainWindow::stepperStopsAtFour()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    // The field is read-only, so binning changes only through the stepper.
    QVERIFY(form.NumberBox8->isReadOnly()); // its text cannot be typed

    // Five up clicks leave the stepper at 5, while the shown binning stops at 4: 4656 / 4 = 1164
    // pixels and 3.8 × 4 = 15.20 µm.
    for (int step = 0; step < 5; ++step)
        form.UpDown1->upButton()->click();
    QCOMPARE(form.UpDown1->position(), 5);
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("4"));
    QCOMPARE(fieldText(form, "NumberBox11"), QStringLiteral("1164"));
    QCOMPARE(fieldText(form, "NumberBox9"), QStringLiteral("15.20"));

    // The first down click moves the stepper from 5 to 4, which still shows 4. The second shows 3,
    // and 4656 / 3 = 1552.
    form.UpDown1->downButton()->click();
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("4"));
    form.UpDown1->downButton()->click();
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("3"));
    QCOMPARE(fieldText(form, "NumberBox11"), QStringLiteral("1552"));

    // A file's binning of 9 moves the stepper to 5: one step down still shows 4.
    f.writeDefault(QStringLiteral("A2"), 9);
    // Loading the rewritten default file puts the stepper at 5, not 9.
    form.Loaddefault1->trigger();
    QCOMPARE(form.UpDown1->position(), 5);
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("4"));
    form.UpDown1->downButton()->click();
    QCOMPARE(fieldText(form, "NumberBox8"), QStringLiteral("4"));
}

void TestMainWindow::focalLengthAndApertureClamped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focalRatio");

    // Typed values are held to 1..40000 for focal length and 1..2000 for aperture, and the focal
    // ratio follows: 40000/400 = 100.00, 1/400 = 0.0025 shown as 0.00, 1409/2000 = 0.70, 1409/1 =
    // 1409.00. Text that is not a number brings back 1409.
    QTest::newRow("focal length above") << "NumberBox5" << "50000" << "40000" << "100.00";
    QTest::newRow("focal length 0") << "NumberBox5" << "0" << "1" << "0.00";
    QTest::newRow("aperture above") << "NumberBox6" << "3000" << "2000" << "0.70";
    QTest::newRow("aperture negative") << "NumberBox6" << "-5" << "1" << "1409.00";
    QTest::newRow("not a number") << "NumberBox5" << "abc" << "1409" << "3.52";
}

void TestMainWindow::focalLengthAndApertureClamped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, focalRatio);

    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    form.show();
    auto *box = form.findChild<NumberBox *>(field);
    box->setFocus();
    box->selectAll();
    // selectAll beforehand makes the typed text replace the old value, and Return commits it.
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), shown);
    QCOMPARE(fieldText(form, "NumberBox7"), focalRatio);
}

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
