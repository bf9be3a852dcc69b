// The recent files list: newest first, each file once, ten at most; what a
// hand-edited korvane.ini holds is read sanely, and the list written back
// changes only its own lines.

#include "inidocument.h"
#include "recentfiles.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestRecentFiles : public QObject
{
    Q_OBJECT

private slots:
    void openedFileComesFirst();
    void handEditedListIsReadSanely_data();
    void handEditedListIsReadSanely();
    void listRoundTripsThroughTheSettingsFile();
};

namespace {

QStringList numbered(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/sky/%1.fits").arg(i);
    return paths;
}

} // namespace

void TestRecentFiles::openedFileComesFirst()
{
    RecentFiles list;
    for (const QString &path : numbered(3))
        list.add(path);
    QCOMPARE(list.entries(), (QStringList{"/sky/3.fits", "/sky/2.fits", "/sky/1.fits"}));

    // Opened again, by another spelling of the same path: moved, not doubled.
    list.add(QStringLiteral("/sky/./plans/../1.fits"));
    QCOMPARE(list.entries(), (QStringList{"/sky/1.fits", "/sky/3.fits", "/sky/2.fits"}));

    // The eleventh pushes the oldest out.
    for (int i = 4; i <= 11; ++i)
        list.add(QStringLiteral("/sky/%1.fits").arg(i));
    QCOMPARE(list.entries().size(), RecentFiles::Capacity);
    QCOMPARE(list.entries().first(), QStringLiteral("/sky/11.fits"));
    QVERIFY(!list.entries().contains(QStringLiteral("/sky/2.fits")));
    QCOMPARE(list.entries().last(), QStringLiteral("/sky/3.fits"));

    // A relative path is kept absolute; one that cannot stand on a line is not kept.
    list.add(QStringLiteral("plan.kfp"));
    QCOMPARE(list.entries().first(), QDir::current().absoluteFilePath(QStringLiteral("plan.kfp")));
    list.add(QStringLiteral("/sky/two\nlines.fits"));
    QCOMPARE(list.entries().first(), QDir::current().absoluteFilePath(QStringLiteral("plan.kfp")));

    list.remove(QStringLiteral("/sky/11.fits"));
    QVERIFY(!list.entries().contains(QStringLiteral("/sky/11.fits")));
    list.clear();
    QVERIFY(list.isEmpty());
}

void TestRecentFiles::handEditedListIsReadSanely_data()
{
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("read");

    const QString tooLong = QStringLiteral("/") + QString(RecentFiles::MaxPathLength, QLatin1Char('x')) + ".fits";
    QTest::newRow("blank entries skipped") << QStringList{"", "/a.fits", "   ", "/b.kfp"}
                                           << QStringList{"/a.fits", "/b.kfp"};
    QTest::newRow("a duplicate counts where it first stands")
        << QStringList{"/a.fits", "/b.fits", "/a.fits", "//b.fits"} << QStringList{"/a.fits", "/b.fits"};
    QTest::newRow("over-long and relative entries skipped")
        << QStringList{tooLong, "pictures/c.png", "/c.png"} << QStringList{"/c.png"};
    QTest::newRow("more than ten: the first ten") << numbered(14) << numbered(10);
    QTest::newRow("ten after the duplicates are merged")
        << (QStringList{"/sky/1.fits", "/sky/1.fits", "/sky/2.fits"} + numbered(12)) << numbered(10);
}

void TestRecentFiles::handEditedListIsReadSanely()
{
    QFETCH(QStringList, written);
    QFETCH(QStringList, read);
    QCOMPARE(RecentFiles::fromEntries(written).entries(), read);
}

void TestRecentFiles::listRoundTripsThroughTheSettingsFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("korvane.ini"));
    // A hand-edited file: the user's comment, a blank entry, a duplicate
    // and a key past the ten.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Night]\nMinimumAltitudeDeg=25\n\n; my last nights\n[Recent]\nFile1=/old/a.fits\nFile2=\n"
               "File3=/old/a.fits\nFile12=/old/far.kfp\n\n[Viewer]\nTrueSkyPositions=1\n");
    file.close();

    const Settings previous = settings();
    installSettings(Settings::load(path));
    QCOMPARE(settings().recentFiles, (QStringList{"/old/a.fits", "", "/old/a.fits", "/old/far.kfp"}));
    RecentFiles list = RecentFiles::fromEntries(settings().recentFiles);
    QCOMPARE(list.entries(), (QStringList{"/old/a.fits", "/old/far.kfp"}));

    // Blanks, letters beyond ASCII: as they were.
    const QString spaced = dir.filePath(QString::fromUtf8("Nächte am See/Orion Gürtel 2.fits"));
    const QString plan = dir.filePath(QString::fromUtf8("Пояс Ориона.kfp"));
    list.add(spaced);
    list.add(plan);
    setSettingsFile(path);
    changeRecentFiles(list.entries());
    setSettingsFile(QString());
    const Settings reread = Settings::load(path);
    installSettings(previous);

    QCOMPARE(RecentFiles::fromEntries(reread.recentFiles).entries(),
             (QStringList{plan, spaced, "/old/a.fits", "/old/far.kfp"}));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Only the list's own lines changed: File1 to File4, and no File12.
    QCOMPARE(text, "[Night]\nMinimumAltitudeDeg=25\n\n; my last nights\n[Recent]\nFile1=" + plan.toUtf8()
                       + "\nFile2=" + spaced.toUtf8() + "\nFile3=/old/a.fits\nFile4=/old/far.kfp\n\n[Viewer]\n"
                                                         "TrueSkyPositions=1\n");
    QCOMPARE(reread.nightMinimumAltitudeDeg, QStringLiteral("25"));

    // The shipped file's section: comment above its header, so the first
    // entry goes right under the header.
    const QString shipped = dir.filePath(QStringLiteral("shipped.ini"));
    Settings::writeDefaults(shipped);
    QVERIFY(Settings::load(shipped).recentFiles.isEmpty());
    setSettingsFile(shipped);
    changeRecentFiles({spaced});
    setSettingsFile(QString());
    installSettings(previous);
    QFile shippedFile(shipped);
    QVERIFY(shippedFile.open(QIODevice::ReadOnly));
    QVERIFY(shippedFile.readAll().endsWith("lists them; it writes the lines of this section\n[Recent]\nFile1="
                                           + spaced.toUtf8() + "\n"));
}

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
