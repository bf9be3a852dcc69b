#include "korvane_version.h"
#include "releasedigest.h"
#include "versioncheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// tools/publish lays out the update server's tree from a build; what the
// program's own update check reads back from that tree must announce the
// running release and name an archive that is there.
class TestPublish : public QObject
{
    Q_OBJECT

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void publishesTheBuild()
    {
        // A small build folder: the real build's release line and a program
        // folder with a few stand-in files.
        QTemporaryDir build;
        QVERIFY(QFile::copy(KORVANE_BINARY_DIR "/korvane-release.txt", build.filePath("korvane-release.txt")));
        QVERIFY(QDir(build.path()).mkdir("korvane"));
        writeFile(build.filePath("korvane/korvane"), "program");
        writeFile(build.filePath("korvane/sensor.lst"), "sensors");
        writeFile(build.filePath("korvane/m31.jpg"), "picture");
        writeFile(build.filePath("korvane/fov.jpg"), "placeholder");

        QTemporaryDir out;
        QProcess publish;
        publish.start("sh", {KORVANE_SOURCE_DIR "/tools/publish", out.path(), build.path()});
        QVERIFY(publish.waitForFinished(120000));
        QVERIFY2(publish.exitCode() == 0, publish.readAllStandardError().constData());

        const QDir tree(out.filePath("Korvane"));
        QFile versionFile(tree.filePath("v.txt"));
        QVERIFY(versionFile.open(QIODevice::ReadOnly));
        const QString versionText = QString::fromLatin1(versionFile.readAll());
        const QString expectedName = QString("Korvane_%1%2b%3.zip")
                                         .arg(korvane::version::Major, 2, 10, QChar('0'))
                                         .arg(korvane::version::Minor, 2, 10, QChar('0'))
                                         .arg(korvane::version::Build, 4, 10, QChar('0'));
        QCOMPARE(versionText, expectedName.mid(8, 4) + " " + expectedName.mid(13, 4) + " "
                                  + korvane::version::ReleaseDate);

        const AnnouncedVersion announced = announcedVersion(versionText);
        QCOMPARE(announced.line, runningVersionLine());
        QCOMPARE(announced.releaseArchiveName, expectedName);
        QVERIFY(!isNewerRelease(announced.line, runningVersionLine()));

        QCOMPARE(tree.entryList(QDir::Files, QDir::Name),
                 QStringList({expectedName, expectedName + ".sha256", "m31.jpg", "sensor.lst", "v.txt"}));

        // The digest that the update window checks the saved archive against.
        QFile digestFile(tree.filePath(expectedName + ".sha256"));
        QVERIFY(digestFile.open(QIODevice::ReadOnly));
        const QByteArray digestText = digestFile.readAll();
        QCOMPARE(digestText.mid(64), "  " + expectedName.toLatin1() + "\n");
        QCOMPARE(parseSha256File(digestText), fileSha256(tree.filePath(expectedName)));

        // The archive unpacks into a folder named after it, holding the program folder.
        QProcess list;
        list.start(CMAKE_COMMAND, {"-E", "tar", "tf", tree.filePath(expectedName)});
        QVERIFY(list.waitForFinished(60000));
        const QString baseName = expectedName.chopped(4);
        const QStringList entries = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString &name : {"korvane", "sensor.lst", "m31.jpg", "fov.jpg"})
            QVERIFY2(entries.contains(baseName + "/" + name), qPrintable(entries.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestPublish)
#include "tst_publish.moc"
