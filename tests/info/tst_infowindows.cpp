/*
 * Checks RichTextView and the credits and about windows, TFCredits and TFAbout. Each test moves
 * the working directory into a fresh temporary folder through WorkingDirectory and writes its .rtk
 * files there, since the windows open credits.rtk and about.rtk by relative name. The tests read
 * the dialogs that ScriptedDialogs recorded to see which errors were reported. They check the
 * view's settings, that a failed load keeps the old text, that link clicks open nothing, the
 * windows' fixed look, and that text is laid out only when a window is first shown. They also
 * check that huge RTF numbers are held to page-sized values so the layout finishes.
 */
#include "richtextview.h"
#include "scripteddialogs.h"
#include "applicationstyle.h"
#include "buildversion.h"
#include "infowindowlook.h"
#include "aboutwindow.h"
#include "creditswindow.h"

#include "korvaneerror.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>

namespace {

// Unlike the helper in the program folder tests, this makes no parent folders; every path used
// here sits directly in the temporary folder.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QByteArray LinkRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                           "{\\b\\cf1 Credits}\\par Visit {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/\"}}"
                           "{\\fldrslt{example}}} or www.example.com now.\\par}";

// Records every address handed to the desktop to open.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // The slot's name must match the "open" string given to QDesktopServices::setUrlHandler.
    void open(const QUrl &url) { opened << url; }
};

// The working directory of the windows: a temporary folder for one test.
class WorkingDirectory
{
public:
    // m_dir is made first because it is declared first, so the folder exists before the directory
    // is changed. The destructor body runs before the members are destroyed, so the directory is
    // moved out before the folder is removed.
    WorkingDirectory() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

class TestInfoWindows : public QObject
{
    Q_OBJECT

private slots:
    void viewSettings();
    void loadFailureKeepsText_data();
    void loadFailureKeepsText();
    void clickingLinkOpensNothing();
    void windowsShowTheirFiles();
    void windowsWithoutFiles();
    void outsizedNumbersStayOnThePage_data();
    void outsizedNumbersStayOnThePage();
    void tamperedCreditsOpenAtOnce();
};

void TestInfoWindows::viewSettings()
{
    WorkingDirectory dir;
    writeFile(dir.path("t.rtk"), LinkRtf);
    RichTextView view;
    view.loadFile(dir.path("t.rtk"));
    QVERIFY(view.isReadOnly());
    // Links are neither followed inside the view nor handed to the desktop;
    // clickingLinkOpensNothing checks this in use.
    QVERIFY(!view.openLinks());
    QVERIFY(!view.openExternalLinks());
    QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(view.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff);
    QCOMPARE(view.lineWrapMode(), QTextEdit::WidgetWidth);
    const QTextFrameFormat frame = view.document()->rootFrame()->frameFormat();
    // The root frame's left and right margins are 10 and 15 pixels.
    QCOMPARE(frame.leftMargin(), 10.0);
    QCOMPARE(frame.rightMargin(), 15.0);
    QCOMPARE(view.toPlainText(), QStringLiteral("Credits\nVisit example or www.example.com now.\n"));
}

void TestInfoWindows::loadFailureKeepsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "absent.rtk" << "No such file";
    QTest::newRow("a folder") << "folder.rtk" << "directory";
}

void TestInfoWindows::loadFailureKeepsText()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    WorkingDirectory dir;
    // A folder named folder.rtk makes the second row fail for a reason that mentions a directory.
    QVERIFY(QDir(dir.path(".")).mkdir("folder.rtk"));
    RichTextView view;
    view.showPlainText(QStringLiteral("shown before"));
    try {
        view.loadFile(name);
        QFAIL("no error raised");
    } catch (const KorvaneError &error) {
        // The message names the file in double quotes and contains the reason, in any case.
        QVERIFY2(error.message().contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason, Qt::CaseInsensitive), qPrintable(error.message()));
    }
    // The text shown before the failed load is kept.
    QCOMPARE(view.toPlainText(), QStringLiteral("shown before"));
}

void TestInfoWindows::clickingLinkOpensNothing()
{
    WorkingDirectory dir;
    writeFile(dir.path("t.rtk"), LinkRtf);
    OpenRecorder recorder;
    // Sends every http and https address to the recorder, so any attempt to open a link is seen
    // here instead of reaching a browser.
    QDesktopServices::setUrlHandler("https", &recorder, "open");
    QDesktopServices::setUrlHandler("http", &recorder, "open");

    RichTextView view;
    view.resize(400, 200);
    view.loadFile(dir.path("t.rtk"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString before = view.toHtml();
    QSignalSpy clicked(&view, &QTextBrowser::anchorClicked);

    // The trailing space in "example " finds the field link and not "example." inside the www
    // address. Adding 2 puts the cursor inside the word.
    for (const QString &linkText : {QStringLiteral("example "), QStringLiteral("www.example.com")}) {
        QTextCursor cursor(view.document());
        cursor.setPosition(static_cast<int>(view.toPlainText().indexOf(linkText)) + 2);
        QCOMPARE(view.document()->findBlock(cursor.position()).isValid(), true);
        const QPoint point = view.cursorRect(cursor).center();
        // The point must lie on a link, so a failure here means the click would miss, not that
        // clicking did nothing.
        QVERIFY(!view.anchorAt(point).isEmpty());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
    }
    QCOMPARE(clicked.size(), 2); // the clicks did land on the links
    QCOMPARE(clicked.at(0).at(0).toUrl(), QUrl("https://example.org/"));
    // The bare www text is turned into a link that gets the http scheme.
    QCOMPARE(clicked.at(1).at(0).toUrl(), QUrl("http://www.example.com"));
    QVERIFY(recorder.opened.isEmpty());
    // An empty source and unchanged HTML show that the click neither navigated nor changed the
    // text.
    QVERIFY(view.source().isEmpty());
    QCOMPARE(view.toHtml(), before);

    // The handlers are removed so later tests get the default handling again.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

void TestInfoWindows::windowsShowTheirFiles()
{
    // under the program's application-wide look, which the windows override
    qApp->setStyleSheet(applicationStyleSheet());
    // The guard clears the style sheet on every exit, including the early return of a failed
    // QCOMPARE.
    const auto resetStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    WorkingDirectory dir;
    writeFile(dir.path("credits.rtk"), LinkRtf);
    writeFile(dir.path("about.rtk"), "About text with http://korvane.example/");
    ScriptedDialogs dialogs;

    TFCredits credits;
    QCOMPARE(credits.windowTitle(), QStringLiteral("Korvane Credits"));
    // The minimum and maximum sizes are equal, so the window cannot be resized.
    QCOMPARE(credits.minimumSize(), QSize(688, 489));
    QCOMPARE(credits.maximumSize(), QSize(688, 489));
    QVERIFY(!(credits.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(credits.RichEdit1->geometry(), QRect(3, 8, 677, 473));
    // Polishing applies the style sheets now, so the frame shape and palettes read below are the
    // ones in use.
    credits.ensurePolished();
    credits.RichEdit1->ensurePolished();
    QCOMPARE(credits.RichEdit1->frameShape(), QFrame::NoFrame);
    QCOMPARE(credits.palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(credits.RichEdit1->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(credits.RichEdit1->palette().color(QPalette::Text), QColor(Qt::yellow));
    // read at start, laid out only when first shown
    QVERIFY(credits.RichEdit1->toPlainText().isEmpty());
    credits.show();
    // The text appears once the window is shown.
    QVERIFY(credits.RichEdit1->toPlainText().startsWith(QStringLiteral("Credits\nVisit")));
    // links stay light blue on black, whatever the style sheets do
    QColor linkColour;
    // Every fragment of every block is walked, and the colour of the last link found is kept.
    for (QTextBlock block = credits.RichEdit1->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                linkColour = it.fragment().charFormat().foreground().color();
    QCOMPARE(linkColour, InfoLinkColour);

    TFAbout about;
    about.RichEdit1->ensurePolished();
    QCOMPARE(about.windowTitle(), QStringLiteral("About"));
    QCOMPARE(about.minimumSize(), QSize(659, 442));
    QCOMPARE(about.maximumSize(), QSize(659, 442));
    QCOMPARE(about.RichEdit1->geometry(), QRect(3, 8, 654, 426));
    QCOMPARE(about.RichEdit1->palette().color(QPalette::Text), QColor(Qt::yellow));
    // The about text is shown at 90 % zoom.
    QCOMPARE(about.RichEdit1->zoomPercent(), 90);
    // Before it is shown, the about view holds the program name and the build version.
    QCOMPARE(about.RichEdit1->toPlainText(), QStringLiteral("Korvane ") + buildVersionText()); // until shown
    about.show();
    QCOMPARE(about.RichEdit1->toPlainText(), QStringLiteral("About text with http://korvane.example/"));
    // 90 % of the 12-pixel window font
    const qreal expected = 12 * 72.0 / about.RichEdit1->logicalDpiY() * 0.9;
    QVERIFY(qAbs(about.RichEdit1->document()->defaultFont().pointSizeF() - expected) < 0.01);

    // Loading both files raised no dialog.
    QCOMPARE(dialogs.shown, QStringList{});
}

void TestInfoWindows::windowsWithoutFiles()
{
    WorkingDirectory dir; // empty: neither text is there
    ScriptedDialogs dialogs;

    TFCredits credits;
    TFAbout about;

    // Each window reports its missing file while it is being built, so the credits error comes
    // before the about error.
    const QStringList errors = dialogs.texts("error");
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].contains("\"credits.rtk\"") && errors[0].contains("No such file"), qPrintable(errors[0]));
    QVERIFY2(errors[1].contains("\"about.rtk\""), qPrintable(errors[1]));
    credits.show();
    about.show();
    QVERIFY(credits.RichEdit1->toPlainText().isEmpty());
    // With no about.rtk, the about view keeps the name and version line even after it is shown.
    QCOMPARE(about.RichEdit1->toPlainText(), QStringLiteral("Korvane ") + buildVersionText());
}


void TestInfoWindows::outsizedNumbersStayOnThePage_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("space after") << QByteArray("{\\rtf1 \\sa100000000 first\\par second\\par}");
    QTest::newRow("space before") << QByteArray("{\\rtf1 \\sb500000000 first\\par second\\par}");
    // Spacing as large as the most negative int must not overflow or turn the layout inside out.
    QTest::newRow("negative spacing") << QByteArray("{\\rtf1 \\sb-500000000\\sa-2147483648 first\\par second\\par}");
    QTest::newRow("indents") << QByteArray("{\\rtf1 \\li2000000000\\ri2000000000\\fi-2000000000 first\\tab x\\par second\\par}");
    QTest::newRow("font size and tabs") << QByteArray("{\\rtf1\\deftab1 \\fs2147483647 first\\tab\\tab x\\par second\\par}");
    QTest::newRow("characters") << QByteArray("{\\rtf1 \\uc2000000000\\u-2147483648 ABCDEFGHfirst\\u2000000000 ABCDEFGH\\par second\\par}");
    // There are 20000 paragraphs, each asking for huge spacing, so even clamped values could add
    // up to an enormous height unless the total is held down too.
    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        many += "\\sb500000000\\sa100000000\\fs4000 x\\par ";
    QTest::newRow("many spaced paragraphs") << QByteArray(many + "}");
}

// Numbers far beyond a page once made the layout of the view run for ever;
// they are held to what a page can hold, and the whole text stays within a
// height that the layout handles.
void TestInfoWindows::outsizedNumbersStayOnThePage()
{
    QFETCH(QByteArray, rtf);
    WorkingDirectory dir;
    writeFile(dir.path("credits.rtk"), rtf);
    RichTextView view;
    view.resize(677, 473);
    view.show();
    view.loadFile(dir.path("credits.rtk"));
    const QSizeF size = view.document()->documentLayout()->documentSize();
    // The laid-out height must stay under 4,000,000 pixels. The failure message shows the height
    // that was measured.
    QVERIFY2(size.height() < 4'000'000, qPrintable(QString::number(size.height())));
    // The many-paragraphs row starts with "x" and has no "second", so either outcome is accepted.
    QVERIFY(view.toPlainText().contains(QStringLiteral("second")) || view.toPlainText().startsWith(u'x'));
    const QTextBlock first = view.document()->begin();
    const QTextBlockFormat format = first.blockFormat();
    const qreal page = 11 * 96; // a letter page's height, in pixels
    QVERIFY(format.topMargin() >= 0 && format.topMargin() <= page);
    QVERIFY(format.bottomMargin() >= 0 && format.bottomMargin() <= page);
    QVERIFY(format.leftMargin() + format.rightMargin() + qAbs(format.textIndent()) < view.viewport()->width());
    for (auto it = first.begin(); !it.atEnd(); ++it)
        QVERIFY(it.fragment().charFormat().fontPointSize() <= 792);
    // Even "\deftab1", one twip, leaves a tab distance of at least 1.
    QVERIFY(view.document()->defaultTextOption().tabStopDistance() >= 1);
    // Processing events lets the pending layout update the scroll bar before its maximum is read.
    QCoreApplication::processEvents();
    QVERIFY(view.verticalScrollBar()->maximum() < 4'000'000);
}

// The credits window with a tampered credits.rtk opens with its text laid
// out, and nothing is left to lay out afterwards.
void TestInfoWindows::tamperedCreditsOpenAtOnce()
{
    WorkingDirectory dir;
    writeFile(dir.path("credits.rtk"), "{\\rtf1 \\sa100000000 first\\par \\sb500000000 second\\par}");
    ScriptedDialogs dialogs;
    TFCredits credits;
    credits.show();
    QVERIFY(QTest::qWaitForWindowExposed(&credits));
    // Runs the events left after exposure, so any text still waiting to be laid out would show in
    // the size read below.
    QCoreApplication::processEvents();
    QCOMPARE(credits.RichEdit1->toPlainText(), QStringLiteral("first\nsecond\n"));
    // Three letter pages at 96 dpi are 3 × 11 × 96 = 3168 pixels.
    QVERIFY(credits.RichEdit1->document()->documentLayout()->documentSize().height() < 3 * 11 * 96);
    // A damaged but readable file raises no error dialog.
    QCOMPARE(dialogs.shown, QStringList{});
}

QTEST_MAIN(TestInfoWindows)
#include "tst_infowindows.moc"
