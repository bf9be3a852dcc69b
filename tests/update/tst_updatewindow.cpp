/*
 * Drives the update window TKorvaneUpdate against a LoopbackServer that serves both http and https
 * on one host. The test case points the installed settings at that host and makes a temporary
 * directory the current one, and init writes the what's-new file there before each test. Each test
 * scripts the server's replies, opens the window the way the program does, and reads the outcome
 * from the window's edits, its button and ReleaseArchiveName. It also checks the dialogs that
 * ScriptedDialogs recorded and the request lines the server counted. The archive tests also
 * inspect what is left in the folder the user chose.
 */
#include "download.h"
#include "korvane_version.h"
#include "updatewindow.h"
#include "loopbackserver.h"
#include "richtextview.h"
#include "scripteddialogs.h"
#include "settings.h"
#include "versioncheck.h"

#include <QApplication>
#include <QCryptographicHash>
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

    // One host for http:// (v.txt, the archive) and https:// (its digest).
    LoopbackServer server{LoopbackServer::PlainAndTls};
    // The current directory for every test, so korvaneu.rtk and any other relative path resolve
    // inside a directory that goes away with the test object.
    QTemporaryDir workDir;
    // The directory in force before initTestCase, which cleanupTestCase makes current again.
    QString previousDir;

    // A release that sorts after any running one, and the running one itself.
    const QByteArray newerRelease = "9999 9999 01 Jan 2100";
    const QString newerArchive = "Korvane_9999b9999.zip";
    // Only its bytes matter: the tests compare the saved file with them and hash them for the
    // digest.
    const QByteArray archive = QByteArrayLiteral("PK\x03\x04 release archive bytes");
    // Lower-case hex SHA-256 of the archive, the first field of every well-formed .sha256 body
    // used below.
    const QByteArray archiveDigest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex();

    static QByteArray runningRelease()
    {
        // The running version written as a v.txt body. Major and minor are padded with zeros to
        // two digits each and the build to four; for version 0.98 build 36 the body starts "0098
        // 0036 ", followed by the release date. Served as v.txt, it announces exactly the running
        // line, so no update is offered.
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
        // Showing and then activating is how the window is opened in the program. processEvents
        // lets the check run, and the tests expect its request to have been made by the time
        // processEvents returns.
        window.show();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
    }

    int requestsFor(const QString &path) const
    {
        // Counts exact request lines for this path since the server started. Counts add up across
        // tests, so callers compare against a count taken beforehand.
        return server.requestLines().count("GET " + path + " HTTP/1.1");
    }

private slots:
    void initTestCase()
    {
        // Trusted before the server starts, so that https requests such as the digest accept its
        // certificate. cleanupTestCase withdraws the trust.
        LoopbackServer::trustTestCertificate();
        QVERIFY(server.start());
        Settings values;
        // From here on, every address the window builds points at this server.
        values.updateServer = server.host();
        installSettings(values);
        previousDir = QDir::currentPath();
        // Relative files such as korvaneu.rtk are read and written in workDir.
        QVERIFY(QDir::setCurrent(workDir.path()));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(previousDir);
        LoopbackServer::untrustTestCertificate();
    }

    // Every window but the first test's finds its what's-new text.
    void init()
    {
        // Runs before every test function and every data row, and always leaves a readable
        // what's-new file.
        QFile text("korvaneu.rtk");
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Build 36: faster sensor list.");
    }

    void whatsNewText()
    {
        // This test alone starts without the file, to see the error that constructing the window
        // raises.
        QVERIFY(QFile::remove("korvaneu.rtk"));
        {
            ScriptedDialogs dialogs;
            TKorvaneUpdate window;
            const QStringList errors = dialogs.texts("error");
            // Constructing the window without the file shows exactly one error, and that error
            // quotes the file name.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains("\"korvaneu.rtk\""), qPrintable(errors.first()));
            // the window keeps its placeholder line
            QCOMPARE(window.RichEdit1->toPlainText(), QString("What's new in this release: no text available."));
            QCOMPARE(window.windowTitle(), QString("Update & What's New"));
            QCOMPARE(window.size(), QSize(769, 516));
            QCOMPARE(window.RichEdit1->geometry(), QRect(8, 96, 753, 412));
        }
        // init runs on its own only before a test function, so it is called here to put the file
        // back for the second window.
        init();
        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        QVERIFY(dialogs.shown.isEmpty());
        // read at start, laid out when first shown
        QCOMPARE(window.RichEdit1->toPlainText(), QString("What's new in this release: no text available."));
        // Removing the file before showing proves that the text shown was read at construction and
        // only laid out on show.
        QVERIFY(QFile::remove("korvaneu.rtk"));
        window.show();
        QCOMPARE(window.RichEdit1->toPlainText().trimmed(), QString("Build 36: faster sensor list."));
    }

    void checkOnEachOpening()
    {
        server.setBody("/Korvane/v.txt", newerRelease);
        ScriptedDialogs dialogs;
        TKorvaneUpdate window;
        // Taken after construction, so the comparisons below count only the requests made by
        // opening.
        const int before = requestsFor("/Korvane/v.txt");

        open(window);
        QCOMPARE(requestsFor("/Korvane/v.txt"), before + 1);
        // Edit1 holds the running line and Edit2 the announced one.
        QCOMPARE(window.Edit1->text(), runningVersionLine());
        QCOMPARE(window.Edit2->text(), QString("99.99 Build 9999 released 01 Jan 2100"));
        QCOMPARE(window.Button1->text(), QString("Download Latest Version"));
        QVERIFY(window.Button1->isEnabled());
        // The archive name comes from the two number groups of v.txt: "9999 9999" gives
        // _9999b9999.zip.
        QCOMPARE(window.ReleaseArchiveName, newerArchive);

        // Focus leaving for another window and coming back is not an opening.
        QWidget other;
        // Activation moves to another window and then returns to this one without a hide and show,
        // and the unchanged count shows that this alone does not check.
        other.show();
        QApplication::setActiveWindow(&other);
        QCoreApplication::processEvents();
        other.hide();
        QApplication::setActiveWindow(&window);
        QCoreApplication::processEvents();
        QCOMPARE(requestsFor("/Korvane/v.txt"), before + 1);

        // Opening again checks again.
        server.setBody("/Korvane/v.txt", runningRelease());
        // Hiding first makes the next show count as a new opening.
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
        // "reachable" decides whether the window talks to the real server, which answers 404, or
        // to a host taken from a second server.
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("firstMessage");
        QTest::newRow("not found") << true << "Error: Not Found";
        QTest::newRow("connection refused") << false << "Error downloading : ";
    }

    void checkFails()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, firstMessage);
        // Later tests set their own reply for v.txt, so this 404 does not carry over into them.
        server.setReply("/Korvane/v.txt", {404, "Not Found", {}, "no such file"});
        QString host = server.host();
        if (!reachable) {
            // Only this server's host outlives the block. The row expects connections to that host
            // to be refused by the time the window opens.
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
        // The check already ran inside open, so the real server is put back at once for the tests
        // that follow.
        values.updateServer = server.host();
        installSettings(values);

        QCOMPARE(dialogs.shown.size(), 1);
        // section drops the dialog kind before the first ": ". For a refused connection the rest
        // of the message comes from the network layer, so only its start is compared.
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

        // A letter in the build group makes the second check fail to convert.
        server.setBody("/Korvane/v.txt", "0098 00x7 02 Nov 2024");
        window.hide();
        open(window);
        // The conversion error is the only dialog, and the values from the first, good check stay
        // on screen.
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
        QTest::addColumn<QByteArray>("digest"); // the .sha256 file; empty: none on the server (404)
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("saved");

        // Every failing download ends with this message. The success message keeps its CR LF and
        // indent exactly as the window shows it.
        const QStringList failed{"message: Some problem Occurred when trying to Download new Version."};
        const QStringList enjoy{"message: New version Downloaded\r\n       Enjoy !!"};
        // Each digest body has the "hex, two blanks, name" layout of a sha256sum line.
        QTest::newRow("saved, no digest published") << true << 200 << QByteArray() << enjoy << true;
        QTest::newRow("saved and verified")
            << true << 200 << QByteArray(archiveDigest + "  " + newerArchive.toLatin1() + "\n") << enjoy << true;
        // 64 hex characters are well-formed but wrong, which separates a mismatch from an
        // unreadable file.
        QTest::newRow("digest mismatch keeps the archive already there")
            << true << 200 << QByteArray(QByteArray(64, 'a') + "  " + newerArchive.toLatin1() + "\n")
            << QStringList{"message: Error downloading : " + newerArchive + " does not match its SHA-256 digest"}
                   + failed
            << false;
        QTest::newRow("unreadable digest keeps the archive already there")
            << true << 200 << QByteArray("<html>maintenance</html>")
            << QStringList{"message: Error downloading : the SHA-256 digest file is not readable"} + failed
            << false;
        // "500" is a marker: the server answers 500 instead of serving this body.
        QTest::newRow("digest request answered 500 keeps the archive already there")
            << true << 200 << QByteArray("500")
            << QStringList{"message: Error downloading : SHA-256 digest not available: Internal Server Error"}
                   + failed
            << false;
        QTest::newRow("not on the server")
            << true << 404 << QByteArray() << QStringList{"message: Error: Not Found"} + failed << false;
        // No folder answer is queued, so the folder dialog returns nothing and the archive is
        // never requested.
        QTest::newRow("no folder chosen")
            << false << 200 << QByteArray() << QStringList{"message: Path not Valid"} << false;
    }

    void archiveDownload()
    {
        QFETCH(bool, chooseFolder);
        QFETCH(int, status);
        QFETCH(QByteArray, digest);
        QFETCH(QStringList, messages);
        QFETCH(bool, saved);

        const QString archivePath = "/Korvane/" + newerArchive;
        server.setBody("/Korvane/v.txt", newerRelease);
        // Only 200 and 404 occur here, so those are the only reason phrases needed.
        server.setReply(archivePath, {status, status == 200 ? "OK" : "Not Found", {}, archive});
        if (digest.isEmpty())
            server.setReply(archivePath + ".sha256", {404, "Not Found", {}, "no digest"});
        else if (digest == "500")
            server.setReply(archivePath + ".sha256", {500, "Internal Server Error", {}, "oops"});
        else
            server.setBody(archivePath + ".sha256", digest);

        ScriptedDialogs dialogs;
        QTemporaryDir folder;
        // Folder dialogs take the queued answers in order.
        if (chooseFolder)
            dialogs.folderAnswers.append(folder.path());
        // The user's copy of the same release from an earlier download: a
        // failed download never costs it.
        const QByteArray earlier = "PK\x03\x04 the user's good copy";
        {
            // An existing copy of the same archive. A saved row must overwrite it, and every other
            // row must leave it byte for byte.
            QFile copy(QDir(folder.path()).filePath(newerArchive));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(earlier);
        }
        TKorvaneUpdate window;
        open(window);
        const int before = requestsFor(archivePath);

        QTest::mouseClick(window.Button1, Qt::LeftButton);

        // The folder question always comes first, even in the row where no folder is chosen.
        QCOMPARE(dialogs.shown, QStringList{"folder: Select a directory"} + messages);
        QCOMPARE(requestsFor(archivePath), before + (chooseFolder ? 1 : 0));
        QFile file(QDir(folder.path()).filePath(newerArchive));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), saved ? archive : earlier);
        // The folder holds only the archive, so no partial or temporary file is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{newerArchive});
        // Whatever the outcome, the window stays open.
        QVERIFY(window.isVisible());
    }

    // An archive cut on the way (a chunked reply closed before its last
    // chunk) is never "Downloaded", whatever the server publishes.
    void cutArchiveIsNeverDownloaded_data()
    {
        QTest::addColumn<bool>("digestPublished");
        QTest::newRow("no digest") << false;
        QTest::newRow("digest published") << true;
    }

    void cutArchiveIsNeverDownloaded()
    {
        QFETCH(bool, digestPublished);
        const QString archivePath = "/Korvane/" + newerArchive;
        server.setBody("/Korvane/v.txt", newerRelease);
        // Serves the first 12 bytes of the archive chunked. The digest below is of the whole
        // archive, so it can never match what arrives.
        server.setChunked(archivePath, archive.left(12), true);
        if (digestPublished)
            server.setBody(archivePath + ".sha256", archiveDigest + "  " + newerArchive.toLatin1());
        else
            server.setReply(archivePath + ".sha256", {404, "Not Found", {}, "no digest"});
        TKorvaneUpdate window;
        open(window);

        // Twenty clicks on one window, each with a fresh folder and dialog script. Every click
        // must fail and leave no file behind.
        for (int i = 0; i < 20; ++i) {
            ScriptedDialogs dialogs;
            QTemporaryDir folder;
            dialogs.folderAnswers.append(folder.path());
            QTest::mouseClick(window.Button1, Qt::LeftButton);
            // Only the last message is fixed; the ones before it may differ from one try to the
            // next.
            QCOMPARE(dialogs.shown.last(),
                     QString("message: Some problem Occurred when trying to Download new Version."));
            QVERIFY(!QFile::exists(QDir(folder.path()).filePath(newerArchive)));
        }
    }
};

// Creates a QApplication, which the widgets need.
QTEST_MAIN(TestKorvaneUpdate)
#include "tst_updatewindow.moc"
