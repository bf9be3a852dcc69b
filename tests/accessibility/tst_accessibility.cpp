// Every window as a screen reader meets it: each control that takes focus
// or shows a result has a name, read through Qt's accessibility interface,
// that no other control of its window has; every caption can be read whole;
// the main window's tab order follows its layout and its keys reach what its
// mouse reaches.

#include "../calculator/mainwindowfixture.h"
#include "../viewer/imagewindowfixture.h"

#include "accessibility.h"
#include "applicationstyle.h"
#include "captionfit.h"
#include "framingwindow.h"
#include "downloadprogress.h"
#include "updatewindow.h"
#include "settings.h"
#include "sourcepages.h"
#include "aboutwindow.h"
#include "creditswindow.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>

namespace {

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void checkerFindsNamesTakenFromGroupTitles();
    void everyWindowNamesItsControls_data();
    void everyWindowNamesItsControls();
    void everyCaptionFitsItsControl_data();
    void everyCaptionFitsItsControl();
    void mainWindowNamesSayWhatEachFieldIs();
    void mainWindowTabOrderFollowsTheLayout();
    void mainWindowKeysReachWhatTheMouseReaches();
    void pointerPositionIsAnnouncedWhenThePointerRests();
};

// The fault the names mend: number fields in a group box are all read by
// the group's title. The checker sees it, and a label's caption names it.
void TestAccessibility::checkerFindsNamesTakenFromGroupTitles()
{
    QWidget window;
    auto *group = new QGroupBox(QStringLiteral("Telescope"), &window);
    auto *focal = new NumberBox(group);
    focal->setObjectName(QStringLiteral("Focal"));
    auto *aperture = new NumberBox(group);
    aperture->setObjectName(QStringLiteral("Aperture"));
    auto *result = new QLabel(&window);
    result->setObjectName(QStringLiteral("Result"));
    accessibility::setResultCaption(result, QString());

    QCOMPARE(accessibility::accessibleName(focal), QStringLiteral("Telescope"));
    const QStringList problems = accessibility::namingProblems(&window);
    QCOMPARE(problems.size(), 2);
    QVERIFY2(problems.filter(QStringLiteral("Aperture (NumberBox): the name \"Telescope\"")).size() == 1
                 || problems.filter(QStringLiteral("Focal (NumberBox): the name \"Telescope\"")).size() == 1,
             qPrintable(joined(problems)));
    QVERIFY2(problems.filter(QStringLiteral("Result (QLabel): no accessible name")).size() == 1,
             qPrintable(joined(problems)));

    focal->setAccessibleName(QStringLiteral("Focal length (mm)"));
    aperture->setAccessibleName(QStringLiteral("Aperture (mm)"));
    accessibility::setResultCaption(result, QStringLiteral("Focal ratio"));
    QVERIFY2(accessibility::namingProblems(&window).isEmpty(), qPrintable(joined(accessibility::namingProblems(&window))));
    QCOMPARE(accessibility::accessibleName(result), QStringLiteral("Focal ratio"));
    result->setText(QStringLiteral("8.0"));
    QCOMPARE(accessibility::accessibleName(result), QStringLiteral("Focal ratio: 8.0"));
}

// The windows that need no data files of their own: the credits, about and
// update windows and the download progress dialog, built and handed to `check`.
// The framing window of a 10 x 10 mosaic on a survey picture, its panel
// list full, at its default size.
static void framingWindowWithPanels(ImageWindowFixture &f, const std::function<void(QWidget *)> &check)
{
    TForm2 &w = f.open();
    SourcePicture survey;
    survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
    survey.scaleArcsecPerPixel = 2;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = 350;
    survey.centreDecDeg = -45;
    w.showSourcePicture(survey);
    w.DallaForm1(1, CameraOpticsData{3, 2});
    w.frames().CheckBox1->setChecked(true);
    w.frames().framingWindow()->setLayout({359.9, 10, 10, 50});
    w.frames().FramingButtonClick();
    QCOMPARE(w.frames().framingWindow()->panelTable->rowCount(), 101);
    check(w.frames().framingWindow());
}

static void checkTextWindow(const QString &window, const std::function<void(QWidget *)> &check)
{
    ScriptedDialogs scripted;
    if (window == QLatin1String("credits")) {
        TFCredits w;
        check(&w);
    } else if (window == QLatin1String("about")) {
        TFAbout w;
        check(&w);
    } else if (window == QLatin1String("update")) {
        TKorvaneUpdate w;
        check(&w);
    } else if (window == QLatin1String("progress")) {
        DownloadProgress progress;
        progress.started([] {});
        const auto findDialog = []() -> QWidget * {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(DownloadProgress::DialogName) && top->isVisible())
                    return top;
            return nullptr;
        };
        QTRY_VERIFY(findDialog());
        check(findDialog());
        progress.finished();
    } else {
        QFAIL(qPrintable(QStringLiteral("no such window: ") + window));
    }
}

void TestAccessibility::everyWindowNamesItsControls_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");
    QTest::newRow("main window") << "main" << -1;
    const char *const pages[] = {"Images", "Sun", "Moon", "Sol.Sys.", "Surveys", "Sky Maps"};
    for (int page = 0; page < 6; ++page)
        QTest::addRow("image window, %s page in front", pages[page]) << "image" << page;
    QTest::newRow("image window with a catalogue picture") << "image picture" << 0;
    QTest::newRow("framing window with a panel list") << "framing" << -1;
    QTest::newRow("credits window") << "credits" << -1;
    QTest::newRow("about window") << "about" << -1;
    QTest::newRow("update window") << "update" << -1;
    QTest::newRow("download progress dialog") << "progress" << -1;
}

void TestAccessibility::everyWindowNamesItsControls()
{
    QFETCH(QString, window);
    QFETCH(int, page);

    QStringList problems;
    int checked = 0;
    const auto check = [&](QWidget *w) {
        problems = accessibility::namingProblems(w);
        for (QWidget *child : w->findChildren<QWidget *>())
            if (child->window() == w && ((child->focusPolicy() & Qt::TabFocus) || accessibility::isResultControl(child)))
                ++checked;
    };

    if (window == QLatin1String("main")) {
        MainWindowFixture f;
        f.writeSensors();
        f.writeDefault(QStringLiteral("A2"));
        check(&f.open());
    } else if (window == QLatin1String("framing")) {
        ImageWindowFixture f;
        f.writeAll();
        framingWindowWithPanels(f, check);
    } else if (window.startsWith(QLatin1String("image"))) {
        ImageWindowFixture f;
        f.writeAll();
        TForm2 &w = f.open();
        w.SelectImgSource->setCurrentIndex(page);
        if (window == QLatin1String("image picture")) {
            w.frames().CheckBox1->click();
            f.choose(0);
            QVERIFY(!w.Label2->text().isEmpty());
        }
        check(&w);
    } else {
        checkTextWindow(window, check);
    }
    QVERIFY(checked > 0);
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
}

void TestAccessibility::everyCaptionFitsItsControl_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");
    QTest::newRow("main window") << "main" << -1;
    const char *const pages[] = {"Images", "Sun", "Moon", "Sol.Sys.", "Surveys", "Sky Maps"};
    for (int page = 0; page < 6; ++page)
        QTest::addRow("image window, %s page in front", pages[page]) << "image" << page;
    QTest::newRow("framing window with a panel list") << "framing" << -1;
    QTest::newRow("credits window") << "credits" << -1;
    QTest::newRow("about window") << "about" << -1;
    QTest::newRow("update window") << "update" << -1;
    QTest::newRow("download progress dialog") << "progress" << -1;
}

// Under the program's style sheets, at each window's default size. The image
// window shows the shipped catalogue, the widest frame size text and the
// longest pointer read-out; all six page names are on view.
void TestAccessibility::everyCaptionFitsItsControl()
{
    QFETCH(QString, window);
    QFETCH(int, page);
    qApp->setStyleSheet(applicationStyleSheet());
    const auto resetStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });

    QStringList problems;
    const auto check = [&](QWidget *w, const QList<const QWidget *> &mayBeCut = {}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        problems = captionfit::problems(w, mayBeCut);
    };

    if (window == QLatin1String("main")) {
        MainWindowFixture f;
        f.writeSensors();
        f.writeDefault(QStringLiteral("A2"));
        check(&f.open());
    } else if (window == QLatin1String("framing")) {
        ImageWindowFixture f;
        f.writeAll();
        framingWindowWithPanels(f, [&](QWidget *w) { check(w); });
    } else if (window == QLatin1String("image")) {
        ImageWindowFixture f;
        QDir::setCurrent(QStringLiteral(KORVANE_PROGRAM_DIR));
        TForm2 &w = f.open();
        QCOMPARE(f.scripted.shown, QStringList());
        QVERIFY(f.images().form().ListBox1->count() > 40);
        QCOMPARE(w.size(), QSize(999, 775));
        w.SelectImgSource->setCurrentIndex(page);

        // The widest frame text: two sides of nearly 180 degrees.
        w.DallaForm1(1, CameraOpticsData{179.99 * 60, 179.99 * 60});
        w.frames().CheckBox1->setChecked(true);
        QCOMPARE(w.frames().Label16->text(), QString::fromUtf8("179.99x179.99 (°)"));

        // The pointer at the south pole, at the right ascension's end, over a
        // picture shown at the largest zoom.
        SourcePicture survey;
        survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
        survey.scaleArcsecPerPixel = 2;
        survey.sky = SourcePicture::Sky::Centre;
        survey.centreRaDeg = 23.999 * 15;
        survey.centreDecDeg = -89.999;
        w.showSourcePicture(survey);
        w.Image1->setGeometry(0, 0, 9478, 9478);
        w.Image1MouseMove(QPoint(4739, 4739));
        QCOMPARE(w.statusText(3), QStringLiteral("Pointer RA/Dec. 23.999 / -89.999 9478"));

        // The author line is cut off by design (its text comes with the picture).
        check(&w, {w.Label2});
        // Every page can be brought to the front by its own button.
        for (int other = 0; other < w.SelectImgSource->count(); ++other) {
            QWidget *button = w.findChild<QWidget *>(QStringLiteral("PageButton%1").arg(other));
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(w.SelectImgSource->currentIndex(), other);
        }
    } else {
        checkTextWindow(window, check);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
}

// Caption, axis and unit, spelt out; results say so, and the field-of-view
// results name the unit the window shows.
void TestAccessibility::mainWindowNamesSayWhatEachFieldIs()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"), 1, 1409, 400);
    TForm1 &form = f.open();

    const auto name = [](QWidget *w) { return accessibility::accessibleName(w); };
    QCOMPARE(name(form.NumberBox5), QStringLiteral("Focal length (mm)"));
    QCOMPARE(name(form.NumberBox6), QStringLiteral("Aperture (mm)"));
    QCOMPARE(name(form.NumberBox3), QString::fromUtf8("Pixel size X (µm)"));
    QCOMPARE(name(form.NumberBox4), QString::fromUtf8("Pixel size Y (µm)"));
    QCOMPARE(name(form.NumberBox7), QStringLiteral("Focal ratio (f/), result"));
    QCOMPARE(form.Label8->text(), QStringLiteral("Minutes (')"));
    QCOMPARE(name(form.NumberBox20), QStringLiteral("Field of view diagonal (arc-minutes), result"));
    QCOMPARE(name(form.Label33), QStringLiteral("Sensors listed: [7 entries]"));
    QCOMPARE(name(form.StringGrid1), QStringLiteral("Sensor list"));

    // A short focal length gives a field of degrees.
    form.NumberBox5->setValue(50);
    QCOMPARE(form.Label8->text(), QString::fromUtf8("Degrees (°)"));
    QCOMPARE(name(form.NumberBox15), QStringLiteral("Field of view X (degrees), result"));
    QCOMPARE(name(form.NumberBox20), QStringLiteral("Field of view diagonal (degrees), result"));
    QVERIFY2(accessibility::namingProblems(&form).isEmpty(), qPrintable(joined(accessibility::namingProblems(&form))));

    // The menus open from the keyboard: each caption has a mnemonic, unique
    // within its menu, and shows the same text otherwise.
    for (QAction *menuAction : form.menuBar()->actions()) {
        QVERIFY2(menuAction->text().contains(QLatin1Char('&')), qPrintable(menuAction->text()));
        QSet<QChar> keys;
        for (QAction *action : menuAction->menu()->actions()) {
            const QString text = action->text();
            const qsizetype mark = text.indexOf(QLatin1Char('&'));
            QVERIFY2(mark >= 0 && mark + 1 < text.size(), qPrintable(text));
            const QChar key = text.at(mark + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys.insert(key);
        }
    }
}

// Tab runs down the left column (list, selected sensor), the buttons between
// the columns, then the right column (filters, telescope, field of view,
// binning), row by row inside each group, and comes back round to the list.
void TestAccessibility::mainWindowTabOrderFollowsTheLayout()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    const QStringList expected{
        "StringGrid1", "Edit1",       "Edit2",       "NumberBox19", "NumberBox1",  "NumberBox2",  "NumberBox3",
        "NumberBox4",  "NumberBox17", "NumberBox18", "NumberBox23", "NumberBox24", "Edit3",       "Memo1",
        "Button7",     "ComboBox1",   "ComboBox2",   "ComboBox3",   "ComboBox4",   "NumberBox5",  "NumberBox6",
        "NumberBox7",  "NumberBox25", "NumberBox26", "NumberBox27", "NumberBox28", "NumberBox29", "NumberBox15",
        "NumberBox16", "NumberBox20", "NumberBox22", "NumberBox8",  "UpDownDown",  "UpDownUp",    "NumberBox11",
        "NumberBox12", "NumberBox9",  "NumberBox10", "NumberBox13", "NumberBox14", "NumberBox21",
    };
    QStringList chain;
    for (QWidget *widget : accessibility::tabChain(&form))
        chain << widget->objectName();
    QCOMPARE(chain, expected);

    // The keys themselves: Tab from the list visits each control once, in
    // that order, and comes back to the list.
    form.StringGrid1->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i <= expected.size(); ++i) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected + QStringList{"StringGrid1"});

    // In the editor the two editor buttons take their place after the memo.
    form.Edit3->setText(QStringLiteral("x") + settings().accessCode);
    QVERIFY(form.editorMode());
    chain.clear();
    for (QWidget *widget : accessibility::tabChain(&form))
        chain << widget->objectName();
    QCOMPARE(chain.mid(13, 4), QStringList({"Memo1", "Button3", "Button4", "Button7"}));
}

void TestAccessibility::mainWindowKeysReachWhatTheMouseReaches()
{
    MainWindowFixture f;
    f.writeSensors();
    f.writeDefault(QStringLiteral("A2"));
    TForm1 &form = f.open();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Up and Down step the binning as the stepper's arrows do, held at 4.
    form.NumberBox8->setFocus();
    QCOMPARE(form.NumberBox8->value(), 1.0);
    QCOMPARE(form.NumberBox11->value(), 4656.0);
    QTest::keyClick(form.NumberBox8, Qt::Key_Up);
    QCOMPARE(form.NumberBox8->value(), 2.0);
    QCOMPARE(form.NumberBox11->value(), 2328.0);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.NumberBox8, Qt::Key_Up);
    QCOMPARE(form.NumberBox8->value(), 4.0);
    // The stepper runs to 5 while the field holds 4: one step back shows 4.
    QTest::keyClick(form.NumberBox8, Qt::Key_Down);
    QCOMPARE(form.NumberBox8->value(), 4.0);
    QTest::keyClick(form.NumberBox8, Qt::Key_Down);
    QCOMPARE(form.NumberBox8->value(), 3.0);

    // The arrow keys choose a row; Enter on the chosen row shows its stored
    // sensor again, as a click on it does.
    form.StringGrid1->setFocus();
    QTest::keyClick(form.StringGrid1, Qt::Key_Down);
    const int row = form.StringGrid1->currentRow();
    const QString model = form.Edit2->text();
    form.Edit2->setText(QStringLiteral("changed"));
    QTest::keyClick(form.StringGrid1, Qt::Key_Return);
    QCOMPARE(form.StringGrid1->currentRow(), row);
    QCOMPARE(form.Edit2->text(), model);
}

// The pointer read-out changes with every move; a screen reader hears it
// once, when the pointer has come to rest, with what the panel then shows.
void TestAccessibility::pointerPositionIsAnnouncedWhenThePointerRests()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    SourcePicture survey;
    survey.picture = QImage(1800, 1800, QImage::Format_RGB32);
    survey.scaleArcsecPerPixel = 2;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = 83.625;
    survey.centreDecDeg = 22.017;
    w.showSourcePicture(survey);

    auto *panel = w.findChild<QLabel *>(QStringLiteral("StatusPanel3"));
    QVERIFY(panel);
    QCOMPARE(accessibility::accessibleName(w.findChild<QLabel *>(QStringLiteral("StatusPanel0"))),
             QStringLiteral("Image resolution: Image Resol. 1800x1800"));

    // While the pointer moves the panel is read by its caption alone.
    const QString resting = accessibility::accessibleName(panel);
    QCOMPARE(resting, QStringLiteral("Pointer position"));
    for (int x = 0; x <= 300; x += 30) {
        w.Image1MouseMove(QPoint(x, x));
        QCOMPARE(accessibility::accessibleName(panel), resting);
    }
    QVERIFY(w.statusText(3).startsWith(QLatin1String("Pointer RA/Dec. ")));

    // At rest it reads what the panel shows, once.
    QTRY_COMPARE(accessibility::accessibleName(panel), QStringLiteral("Pointer position: ") + w.statusText(3));

    // Leaving the picture empties the panel; that too is read only after the pause.
    w.Image1MouseLeave();
    QVERIFY(accessibility::accessibleName(panel) != resting);
    QTRY_COMPARE(accessibility::accessibleName(panel), resting);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
