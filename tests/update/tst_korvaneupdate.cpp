/*
 * Tests TKorvaneUpdate, the update window, against a loopback server holding v.txt and release
 * archives. The window loads korvaneu.rtk from the working directory when constructed and checks
 * v.txt on each opening. It fills Edit1 with the running release and Edit2 with the announced one,
 * and sets Button1 to download, to already installed or to a connection fault; clicking it asks
 * for a folder and saves the archive there. All tests share one server and one working directory,
 * so replies and files set in one test stay for the next.
 */
#include "download.h"
#include "korvane_version.h"
#include "korvaneupdate.h"
#include "loopbackserver.h"
#include "richtextview.h"
#include "scripteddialogs.h"
#include "settings.h"
#include "versioncheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// The update window against an update server of the test's own on loopback.
class TestKorvaneUpdate : public QObject
{
    Q_OBJECT

    LoopbackServer server;
    // Current directory for the whole run, where init writes korvaneu.rtk.
    QTemporaryDir workDir;
    QString previousDir;

    // A release that sorts after any running one, and the running one itself.
    const QByteArray newerRelease = "9999 9999 01 Jan 2100";
    // The archive name newerRelease announces: the first field "9999" sits before the b and shows
    // in Edit2 as "99.99", the second is the build after it.
    const QString newerArchive = "Korvane_9999b9999.zip";

    // The running release in v.txt form: two-digit major and minor run together, then a four-digit
    // build and the date. For example, major 3, minor 5 and build 42 give "0305 0042 " followed by
    // the date.
    static QByteArray runningRelease()
    {
        return QString("%1%2 %3 %4")
            .arg(korvane::version::Major, 2, 10, QChar('0'))
            .arg(korvane::version::Minor, 2, 10, QChar('0'))
            .arg(korvane::version::Build, 4, 10, QChar('0'))
            .arg(korvane::version::ReleaseDate)
            .toLatin1();
    }

    // Opens the window as the program does and lets the check run.
    static void open(TKorvaneUpdate &window)
    {
        // Shows and activates the window as the program does, then processEvents lets the check
        // finish before the test reads the fields.
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    int requestsFor(const QString &path) const
    {
        // Counts every matching request since the server started, so callers compare against a
        // count taken just before.
        return server.requestLines().count("GET " + path + " HTTP/1.1");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        Settings values;
        values.updateServer = server.host();
        installSettings(values);
        previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workDir.path()));
    }

    void cleanupTestCase() { QDir::setCurrent(previousDir); }

    // Every window but the first test's finds its what's-new text.
    void init()
    {
        // Rewritten before each test; whatsNewText deletes it and calls init again itself.
        QFile text("korvaneu.rtk");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Build 36: faster sensor list.");
    }

    void whatsNewText()
    {
        QVERIFY(QFile::remove("korvaneu.rtk"));
        {
            ScriptedDialogs dialogs;
            TKorvaneUpdate window;
            // Constructing without korvaneu.rtk reports exactly one error, naming the file in
            // quotes.
            const QStringList errors = dialogs.texts("error");
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains("\"korvaneu.rtk\""), qPrintable(errors.first()));
            // the window keeps its placeholder line
            QCOMPARE(window.RichEdit1->toPlainText(), QString("What's new in this release: no text available."));
            QCOMPARE(window.windowTitle(), QString("Update & What's New"));
            QCOMPARE(window.size(), QSize(769, 516));
            QCOMPARE(window.RichEdit1->geometry(), QRect(8, 96, 753, 412));
        }
        init();
        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(window.RichEdit1->toPlainText().trimmed(), QString("Build 36: faster sensor list."));
    }

    void checkOnEachOpening()
    {
        server.setBody("/Korvane/v.txt", newerRelease);
        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        // Taken after construction, so only the opening's request counts; the constructor itself
        // does not check.
        const int before = requestsFor("/Korvane/v.txt");

        open(window);
        QCOMPARE(requestsFor("/Korvane/v.txt"), before + 1);
        QCOMPARE(window.Edit1->text(), runningVersionLine());
        QCOMPARE(window.Edit2->text(), QString("99.99 Build 9999 released 01 Jan 2100"));
        QCOMPARE(window.Button1->text(), QString("Download Latest Version"));
        QVERIFY(window.Button1->isEnabled());
        QCOMPARE(window.ReleaseArchiveName, newerArchive);

        // Focus leaving for another window and coming back is not an opening.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QCoreApplication::processEvents();
        other.hide();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        QCOMPARE(requestsFor("/Korvane/v.txt"), before + 1);

        // Opening again checks again.
        server.setBody("/Korvane/v.txt", runningRelease());
        window.hide();
        open(window);
        QCOMPARE(requestsFor("/Korvane/v.txt"), before + 2);
        QCOMPARE(window.Edit2->text(), window.Edit1->text());
        QCOMPARE(window.Button1->text(), QString("Latest Version Already Installed"));
        QVERIFY(!window.Button1->isEnabled());
        QVERIFY(dialogs.shown.isEmpty());
    }

    void checkFails_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("firstMessage");
        QTest::newRow("not found") << true << "Error: Not Found";
        QTest::newRow("connection refused") << false << "Error downloading : ";
    }

    void checkFails()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, firstMessage);
        server.setReply("/Korvane/v.txt", {404, "Not Found", {}, "no such file"});
        QString host = server.host();
        if (!reachable) {
            // Started and then destroyed at the end of this block, so nothing listens at its host
            // and the window's request is refused.
            LoopbackServer closed;
            QVERIFY(closed.start());
            host = closed.host();
        }
        Settings values;
        values.updateServer = host;
        installSettings(values);

        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        open(window);
        // Settings are put back before any assertion, so a failing check cannot leave later tests
        // pointed at the dead host.
        values.updateServer = server.host();
        installSettings(values);

        QCOMPARE(dialogs.shown.size(), 1);
        // section(": ", 1) drops the dialog kind prefix before matching the message.
        QVERIFY2(dialogs.shown.first().section(": ", 1).startsWith(firstMessage), qPrintable(dialogs.shown.first()));
        QCOMPARE(window.Edit2->text(), QString("Unable to connect to get New Version Info"));
        QCOMPARE(window.Button1->text(), QString("Internet Connection Fault"));
        QVERIFY(!window.Button1->isEnabled());
    }

    void conversionErrorKeepsLastCheck()
    {
        server.setBody("/Korvane/v.txt", newerRelease);
        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        open(window);

        // "00x7" cannot be read as a number: one error dialog, and the fields and archive name
        // from the previous check stay.
        server.setBody("/Korvane/v.txt", "0098 00x7 02 Nov 2024");
        window.hide();
        open(window);
        QCOMPARE(dialogs.shown, QStringList{"error: '00x7' is not a valid integer value"});
        QCOMPARE(window.Edit2->text(), QString("99.99 Build 9999 released 01 Jan 2100"));
        QCOMPARE(window.Button1->text(), QString("Download Latest Version"));
        QVERIFY(window.Button1->isEnabled());
        QCOMPARE(window.ReleaseArchiveName, newerArchive);
    }

    void archiveDownload_data()
    {
        QTest::addColumn<bool>("chooseFolder");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saved");

        QTest::newRow("saved") << true << 200 << QStringList{"message: New version Downloaded\r\n       Enjoy !!"} << true;
        QTest::newRow("not on the server")
            << true << 404
            << QStringList{"message: Error: Not Found",
                           "message: Some problem Occurred when trying to Download new Version."}
            << false;
        QTest::newRow("no folder chosen") << false << 200 << QStringList{"message: Path not Valid"} << false;
    }

    void archiveDownload()
    {
        QFETCH(bool, chooseFolder);
        QFETCH(int, status);
        QFETCH(QStringList, messages);
        QFETCH(bool, saved);

        const QString archivePath = "/Korvane/" + newerArchive;
        const QByteArray archive("PK\x03\x04 release archive bytes", 28);
        server.setBody("/Korvane/v.txt", newerRelease);
        server.setReply(archivePath, {status, status == 200 ? "OK" : "Not Found", {}, archive});

        ScriptedDialogs dialogs;
        QTemporaryDir folder;
        // Without a folder answer the scripted folder dialog returns nothing, which gives "Path
        // not Valid" and no archive request.
        if (chooseFolder)
            dialogs.folderAnswers.append(folder.path());
        TKorvaneUpdate window;
        open(window);
        // Taken after opening, so only the click's archive request counts.
        const int before = requestsFor(archivePath);

        QTest::mouseClick(window.Button1, Qt::LeftButton);

        // Every outcome starts with the folder prompt, followed by that outcome's messages in
        // order.
        QCOMPARE(dialogs.shown, QStringList{"folder: Select a directory"} + messages);
        QCOMPARE(requestsFor(archivePath), before + (chooseFolder ? 1 : 0));
        QFile file(QDir(folder.path()).filePath(newerArchive));
        QCOMPARE(file.exists(), saved);
        if (saved) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), archive);
        }
        // The window stays open whatever the download did.
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestKorvaneUpdate)
#include "tst_korvaneupdate.moc"
