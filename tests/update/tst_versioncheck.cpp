/*
 * Tests the version helpers. runningVersionLine formats a ProgramVersion and release text as
 * "major.minor Build n released text", or returns nothing without a version. announcedVersion
 * turns a v.txt body into a display line and an archive name, and throws KorvaneError when a
 * number group does not convert. isNewerRelease decides whether an update is offered by comparing
 * the announced line with the running one. The data rows pair each input with the line, the
 * archive name and the offer expected.
 */
#include "buildversion.h"
#include "korvaneerror.h"
#include "korvane_version.h"
#include "versioncheck.h"

#include <QTest>

// The update check compares display lines, not numbers: these rows are the
// cases where the two disagree, plus the shapes of v.txt that must not convert.
class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void runningLine()
    {
        QCOMPARE(runningVersionLine(ProgramVersion{0, 98, 36}, "20 Oct 2024"),
                 QString("0.98 Build 36 released 20 Oct 2024"));
        // Without a version the line is empty, which the "no running version" row relies on.
        QCOMPARE(runningVersionLine(std::nullopt, "20 Oct 2024"), QString());
        // the running program's own line: its version and release date
        QCOMPARE(runningVersionLine(), buildVersionText() + " released " + korvane::version::ReleaseDate);
    }

    void announced_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("versionFile");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("offered");

        const QString running = "0.98 Build 36 released 20 Oct 2024";
        // "0098" splits into major "00" and minor "98" and prints as "0.98"; build "0037" prints
        // as 37. The archive name keeps the raw groups.
        QTest::newRow("newer build") << running << "0098 0037 02 Nov 2024"
                                     << "0.98 Build 37 released 02 Nov 2024" << "Korvane_0098b0037.zip" << true;
        QTest::newRow("same release") << running << "0098 0036 20 Oct 2024" << running
                                      << "Korvane_0098b0036.zip" << false;
        // As text, "21 Oct" follows "20 Oct", so the update is offered.
        QTest::newRow("later date sorts after") << running << "0098 0036 21 Oct 2024"
                                                << "0.98 Build 36 released 21 Oct 2024"
                                                << "Korvane_0098b0036.zip" << true;
        // As text, "02 Nov" comes before "20 Oct" because '0' is less than '2', so the later date
        // is not offered.
        QTest::newRow("later date sorts before") << running << "0098 0036 02 Nov 2024"
                                                 << "0.98 Build 36 released 02 Nov 2024"
                                                 << "Korvane_0098b0036.zip" << false;
        // "Build 100" sorts before "Build 36" because '1' is less than '3'.
        QTest::newRow("build 100 sorts before 36") << running << "0098 0100 20 Oct 2024"
                                                   << "0.98 Build 100 released 20 Oct 2024"
                                                   << "Korvane_0098b0100.zip" << false;
        // Against an empty running line, any announced line is offered.
        QTest::newRow("no running version") << QString() << "0000 0000 x" << "0.0 Build 0 released x"
                                            << "Korvane_0000b0000.zip" << true;
        // Only the first 34 characters are read. "0098 0037 " takes 10, which leaves 24 characters
        // of release text, ending at "second o".
        QTest::newRow("text beyond column 34 ignored")
            << running << "0098 0037 released on the second of November"
            << "0.98 Build 37 released released on the second o" << "Korvane_0098b0037.zip" << true;
        // Even with no text after the groups, the line keeps "released " with its trailing blank.
        QTest::newRow("no release text") << running << "0098 0037" << "0.98 Build 37 released "
                                         << "Korvane_0098b0037.zip" << true;
        // The line break is dropped even though it lies within the first 34 characters, so the
        // line equals the running one.
        QTest::newRow("line break after the line") << running << "0098 0036 20 Oct 2024\r\n" << running
                                                   << "Korvane_0098b0036.zip" << false;
    }

    void announced()
    {
        QFETCH(QString, running);
        QFETCH(QString, versionFile);
        const AnnouncedVersion version = announcedVersion(versionFile);
        QTEST(version.line, "line");
        QTEST(version.releaseArchiveName, "archive");
        // The announced line comes first and the running line second.
        QTEST(isNewerRelease(version.line, running), "offered");
    }

    void conversionError_data()
    {
        QTest::addColumn<QString>("versionFile");
        QTest::addColumn<QString>("message");

        // A group that lies beyond the end of the text is empty, and the message quotes the first
        // group that fails to convert.
        QTest::newRow("empty") << "" << "'' is not a valid integer value";
        QTest::newRow("short") << "0098" << "'' is not a valid integer value";
        // The first group is read as two two-character parts, and here the minor part, "ab", is
        // the one quoted.
        QTest::newRow("letters in minor") << "00ab 0037 02 Nov 2024" << "'ab' is not a valid integer value";
        // The build group is quoted whole.
        QTest::newRow("letters in build") << "0098 00x7 02 Nov 2024" << "'00x7' is not a valid integer value";
        // A UTF-8 byte-order mark decodes as three Windows-1252 characters.
        QTest::newRow("byte-order mark") << QString::fromUtf8("\xc3\xaf\xc2\xbb\xc2\xbf" "0098 0037 02 Nov 2024")
                                         << QString::fromUtf8("'\xc3\xaf\xc2\xbb' is not a valid integer value");
        // Blanks are not trimmed, so the major part "0 " fails on its own.
        QTest::newRow("blank in group") << "0 98 0037" << "'0 ' is not a valid integer value";
    }

    void conversionError()
    {
        QFETCH(QString, versionFile);
        QFETCH(QString, message);
        // Reaching QFAIL means announcedVersion returned without throwing.
        try {
            announcedVersion(versionFile);
            QFAIL("no conversion error");
        } catch (const KorvaneError &error) {
            QCOMPARE(error.message(), message);
        }
    }
};

// A QCoreApplication is enough, because nothing here needs widgets.
QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
