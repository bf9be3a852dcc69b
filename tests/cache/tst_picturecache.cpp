/*
 * Exercises PictureCache with Qt Test against real files in temporary folders. Entries are stored
 * and read back byte for byte, damaged files must be rejected and deleted, and eviction by last
 * use is checked with a clock the test moves by hand. Writes under a file size limit, or from two
 * processes at once, must leave no stray files. Static helpers are checked alone: the default
 * folder from an environment, the limit from a setting, and the cachenote age and summary texts,
 * with the default locale switched per row. Each test builds its own cache over its own
 * QTemporaryDir, so no state passes between tests.
 */
#include "cachenote.h"
#include "filesizelimit.h"
#include "picturecache.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The picture cache's folder on real files: entries kept and found, damage
// found, the least recently used evicted, a full disk, two programs at once.
class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    void keptEntryIsFoundAsKept();
    void damagedEntryIsDroppedWhole_data();
    void damagedEntryIsDroppedWhole();
    void evictsTheLeastRecentlyUsed();
    void entryOverTheLimitIsNotKept_data();
    void entryOverTheLimitIsNotKept();
    void fullDiskKeepsNothingAndLeavesNothing();
    void twoProgramsWritingOneEntryLeaveOneWhole();
    void clearEmptiesTheFolder();
    void folderFollowsXdgCacheHome_data();
    void folderFollowsXdgCacheHome();
    void limitSetting_data();
    void limitSetting();
    void ageTexts_data();
    void ageTexts();
    void summaries_data();
    void summaries();
};

namespace {

// A fixed UTC instant that every entry is stamped with and that ages are measured from, so results
// depend neither on the real time nor on the time zone.
const QDateTime Start(QDate(2025, 3, 1), QTime(20, 0), Qt::UTC);

// A clock the test moves.
struct TestClock
{
    QDateTime now = Start;
    PictureCache::Clock function()
    {
        // The lambda captures this, so the clock must outlive any cache given this function; each
        // test declares its clock before its cache for that reason. Moving now changes what the
        // cache sees on its next call.
        return [this] { return now; };
    }
};

CacheEntry entryOf(const QString &url, qsizetype bodySize, char fill = 'x')
{
    // Only url and body vary between entries; fill lets two bodies of equal size be told apart, as
    // the full-disk test needs.
    return {url, Start, Freshness::Lasting, "described", QByteArray(bodySize, fill)};
}

QStringList filesIn(const QString &folder)
{
    // Hidden is included so dot-prefixed temporaries are counted too; sorting by name keeps list
    // comparisons stable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList leftOverTemporaries(const QString &folder)
{
    QStringList left;
    // Any name not ending in .entry or .lock counts as left over from a write, so an empty list
    // means nothing stray remains.
    for (const QString &name : filesIn(folder))
        if (!name.endsWith(".entry") && !name.endsWith(".lock"))
            left << name;
    return left;
}

} // namespace

void TestPictureCache::keptEntryIsFoundAsKept()
{
    QTemporaryDir dir;
    // The cache gets a subfolder that does not exist yet, and store must still succeed.
    PictureCache cache(dir.filePath("korvane"));
    // The body holds high bytes and a zero byte; the explicit length 27 keeps QByteArray from
    // stopping at the zero, so the bytes after it must survive the round trip too.
    const CacheEntry kept{"https://soho/data/realtime/c3/1024/latest.jpg", Start, Freshness::RealTime,
                          "scale and lines", QByteArray("\xff\xd8 jpeg bytes \0 with a zero", 27)};
    QVERIFY(!cache.find(kept.url));
    QVERIFY(cache.store(kept));

    const std::optional<CacheEntry> found = cache.find(kept.url);
    QVERIFY(found);
    QCOMPARE(found->url, kept.url);
    QCOMPARE(found->fetched, kept.fetched);
    QCOMPARE(found->freshness, Freshness::RealTime);
    QCOMPARE(found->description, kept.description);
    QCOMPARE(found->body, kept.body);
    // Another request, even one differing only in a blank, is another entry.
    QVERIFY(!cache.find(kept.url + " "));
    // Only one entry exists, so the lookup of the URL with a trailing blank created nothing.
    QCOMPARE(cache.usage().entries, 1);
}

void TestPictureCache::damagedEntryIsDroppedWhole_data()
{
    QTest::addColumn<QString>("damage");
    // Each row names one way the stored file is damaged by hand before find is called.
    QTest::newRow("cut short") << "cut";
    QTest::newRow("one byte of the body changed") << "flip";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("another request's entry under this name") << "other";
    QTest::newRow("not an entry at all") << "garbage";
}

void TestPictureCache::damagedEntryIsDroppedWhole()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    PictureCache cache(dir.path());
    const QString url = "https://skyview/current/cgi/runquery.pl?Position=83.625,22.017";
    QVERIFY(cache.store(entryOf(url, 5000)));
    // The file's path is taken so the test can rewrite its bytes directly.
    const QString path = cache.entryPath(url);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    if (damage == "cut")
        bytes.chop(100);
    else if (damage == "flip")
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "other")
        bytes = PictureCache::encode(entryOf("https://skyview/other", 5000));
    else
        bytes = QByteArray(5000, 'g');
    // Truncate so that shorter content leaves no old tail behind it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    QVERIFY(!cache.find(url));
    // A rejected entry's file is deleted as well as not returned.
    QVERIFY(!QFile::exists(path));
    // Fetched again, it is kept again.
    QVERIFY(cache.store(entryOf(url, 5000)));
    QVERIFY(cache.find(url));
}

void TestPictureCache::evictsTheLeastRecentlyUsed()
{
    QTemporaryDir dir;
    TestClock clock;
    // The size is measured from an entry like those stored below, whose URLs all have the same
    // length; a limit of three sizes plus 10 fits three entries but not four.
    const qint64 entrySize = PictureCache::encode(entryOf("https://h/a", 100 * 1024)).size();
    PictureCache cache(dir.path(), 3 * entrySize + 10, clock.function());

    for (const char *name : {"a", "b", "c"}) {
        QVERIFY(cache.store(entryOf(QString("https://h/") + name, 100 * 1024)));
        // Each store gets its own time, 60 s apart, so the times of last use differ.
        clock.now = clock.now.addSecs(60);
    }
    // "a" is used again, so "b" is now the one used longest ago.
    QVERIFY(cache.find("https://h/a"));
    clock.now = clock.now.addSecs(60);
    // Uses are a at 180 s, b at 60 s and c at 120 s, so storing d at 240 s must evict b.
    QVERIFY(cache.store(entryOf("https://h/d", 100 * 1024)));
    QVERIFY(!cache.find("https://h/b"));
    clock.now = clock.now.addSecs(60);
    // Now c, last used at 120 s, is the oldest and is evicted for e.
    QVERIFY(cache.store(entryOf("https://h/e", 100 * 1024)));
    QVERIFY(!cache.find("https://h/c"));
    for (const char *name : {"a", "d", "e"})
        QVERIFY2(cache.find(QString("https://h/") + name), name);
    QCOMPARE(cache.usage().entries, 3);
    // After the evictions the total stays within the limit.
    QVERIFY(cache.usage().bytes <= cache.limitBytes());
}

void TestPictureCache::entryOverTheLimitIsNotKept_data()
{
    QTest::addColumn<qint64>("limit");
    // Both limits are below the 100 KB body, so store refuses the entry instead of evicting to
    // make room.
    QTest::newRow("limit 0 keeps nothing") << qint64(0);
    QTest::newRow("entry larger than the whole cache") << qint64(50 * 1024);
}

void TestPictureCache::entryOverTheLimitIsNotKept()
{
    QFETCH(qint64, limit);
    QTemporaryDir dir;
    PictureCache cache(dir.filePath("cache"), limit);
    QVERIFY(!cache.store(entryOf("https://h/big", 100 * 1024)));
    QVERIFY(!cache.find("https://h/big"));
    QCOMPARE(cache.usage().entries, 0);
}

void TestPictureCache::fullDiskKeepsNothingAndLeavesNothing()
{
    QTemporaryDir dir;
    PictureCache cache(dir.path());
    QVERIFY(cache.store(entryOf("https://h/kept", 1000, 'k')));
    {
        FileSizeLimit full(64 * 1024);
        // Within this scope both 200 KB stores must fail: the first would replace the kept entry,
        // the second add a new one.
        QVERIFY(!cache.store(entryOf("https://h/kept", 200 * 1024, 'n')));
        QVERIFY(!cache.store(entryOf("https://h/new", 200 * 1024)));
    }
    // The entry that was there stays whole; no half-written file is left.
    const std::optional<CacheEntry> kept = cache.find("https://h/kept");
    QVERIFY(kept);
    QCOMPARE(kept->body, QByteArray(1000, 'k'));
    QVERIFY(!cache.find("https://h/new"));
    // The failed writes left no temporary files in the folder.
    QCOMPARE(leftOverTemporaries(dir.path()), QStringList());
}

void TestPictureCache::twoProgramsWritingOneEntryLeaveOneWhole()
{
    QTemporaryDir dir;
    const QString url = "https://h/the same request";
    QProcess first, second;
    // The helper program is looked for beside the test binary; both processes get the same folder
    // and URL but different descriptions.
    const QString writer = QCoreApplication::applicationDirPath() + "/cachewriter";
    first.start(writer, {dir.path(), url, "A", "40"});
    second.start(writer, {dir.path(), url, "B", "40"});
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);

    PictureCache cache(dir.path());
    const std::optional<CacheEntry> entry = cache.find(url);
    QVERIFY(entry);
    // Either writer may win the race.
    QVERIFY(entry->description == "A" || entry->description == "B");
    // The body must be 512 KB of the winner's letter, so a body mixed from both writers fails
    // here.
    QCOMPARE(entry->body, QByteArray(512 * 1024, entry->description.at(0)));
    QCOMPARE(cache.usage().entries, 1);
    QCOMPARE(leftOverTemporaries(dir.path()), QStringList());
}

void TestPictureCache::clearEmptiesTheFolder()
{
    QTemporaryDir dir;
    PictureCache cache(dir.path());
    for (int i = 0; i < 3; ++i)
        QVERIFY(cache.store(entryOf(QString("https://h/%1").arg(i), 1024 * 1024)));
    const CacheUsage usage = cache.usage();
    QCOMPARE(usage.entries, 3);
    // The files hold more than their bodies, so the total is over 3 MB.
    QVERIFY(usage.bytes > 3 * 1024 * 1024);
    // The folder is passed as text only; the summary shows it as given.
    QCOMPARE(cachenote::summary(usage, cache.limitBytes(), "/home/ada/.cache/korvane"),
             QStringLiteral("The picture cache holds 3 downloaded files, %1 MB of its 500 MB limit, in "
                            "/home/ada/.cache/korvane.")
                 .arg(QLocale().toString(3.0, 'f', 1))); // sizes are shown in the user's locale

    QVERIFY(cache.clear());
    QCOMPARE(cache.usage().entries, 0);
    QVERIFY(!cache.find("https://h/0"));
    // An empty cache gets a shorter sentence that still names the limit and folder.
    QCOMPARE(cachenote::summary(cache.usage(), cache.limitBytes(), "/c"),
             "The picture cache is empty (limit 500 MB, /c).");
}

void TestPictureCache::folderFollowsXdgCacheHome_data()
{
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << "/var/cache/ada" << "/var/cache/ada/korvane";
    // Unset, empty and relative values all fall back to the .cache folder under HOME.
    QTest::newRow("unset") << QString() << "/home/ada/.cache/korvane";
    QTest::newRow("empty") << "" << "/home/ada/.cache/korvane";
    QTest::newRow("relative, so ignored") << "cache" << "/home/ada/.cache/korvane";
}

void TestPictureCache::folderFollowsXdgCacheHome()
{
    QFETCH(QString, cacheHome);
    QFETCH(QString, expected);
    // A new QProcessEnvironment starts empty, so the real environment is never read; isNull tells
    // the unset row from the empty one.
    QProcessEnvironment env;
    env.insert("HOME", "/home/ada");
    if (!cacheHome.isNull())
        env.insert("XDG_CACHE_HOME", cacheHome);
    QCOMPARE(PictureCache::defaultFolder(env), expected);
}

void TestPictureCache::limitSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("bytes");
    const qint64 mb = 1024 * 1024;
    // Settings are whole megabytes; zero is accepted, while anything negative, fractional,
    // non-numeric or too large falls back to 500.
    QTest::newRow("default") << "500" << 500 * mb;
    QTest::newRow("blanks around") << " 20 " << 20 * mb;
    QTest::newRow("zero keeps nothing") << "0" << qint64(0);
    QTest::newRow("negative: the default") << "-5" << 500 * mb;
    QTest::newRow("not a number: the default") << "lots" << 500 * mb;
    QTest::newRow("fraction: the default") << "1.5" << 500 * mb;
    QTest::newRow("past a terabyte: the default") << "99999999999" << 500 * mb;
}

void TestPictureCache::limitSetting()
{
    QFETCH(QString, setting);
    QFETCH(qint64, bytes);
    QCOMPARE(PictureCache::limitFromSetting(setting), bytes);
}

void TestPictureCache::ageTexts_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // Ages are cut down to whole units: 3599 s gives 59 minutes, 86399 s gives 23 hours, and 3.5
    // days gives 3 days.
    QTest::newRow("just now") << qint64(0) << "less than a minute old";
    QTest::newRow("59 s") << qint64(59) << "less than a minute old";
    QTest::newRow("one minute") << qint64(60) << "1 minute old";
    QTest::newRow("59 min 59 s") << qint64(3599) << "59 minutes old";
    QTest::newRow("one hour") << qint64(3600) << "1 hour old";
    QTest::newRow("23 h 59 min") << qint64(86399) << "23 hours old";
    QTest::newRow("one day") << qint64(86400) << "1 day old";
    QTest::newRow("three days and a half") << qint64(3 * 86400 + 43200) << "3 days old";
    // The clock was set back since the fetch: the age is not known.
    QTest::newRow("fetched ahead of the clock") << qint64(-7200) << "dated 2 hours ahead of the clock";
    QTest::newRow("a few seconds ahead") << qint64(-5) << "dated less than a minute ahead of the clock";
    // A negative age is described by its size in the same units, so 36 hours ahead reads as 1 day.
    QTest::newRow("a day and a half ahead") << qint64(-36 * 3600) << "dated 1 day ahead of the clock";
}

void TestPictureCache::ageTexts()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    // The first argument is the fetch time and the second the time now; a positive difference
    // reads as old.
    QCOMPARE(cachenote::ageText(Start, Start.addSecs(seconds)), text);
    // With false as its third argument, the note is the age text prefixed with "from cache, ".
    QCOMPARE(cachenote::note(Start, Start.addSecs(seconds), false), "from cache, " + text);
}

void TestPictureCache::summaries_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("summary");
    // The default limit reads as 500 MB, as the shared tail shows.
    const qint64 kb = 1024, mb = 1024 * 1024, limit = PictureCache::DefaultLimitBytes;
    const QString tail = " of its 500 MB limit, in /c.";
    // The Moon's data and the file tables are no pictures; small sizes are
    // no "0.0 MB".
    QTest::newRow("one small Moon reply") << "en_US" << qint64(412) << 1 << limit
                                          << "The picture cache holds 1 downloaded file, 412 bytes" + tail;
    QTest::newRow("one byte") << "en_US" << qint64(1) << 1 << limit
                              << "The picture cache holds 1 downloaded file, 1 byte" + tail;
    QTest::newRow("just under a kilobyte") << "en_US" << qint64(1023) << 2 << limit
                                           << "The picture cache holds 2 downloaded files, 1023 bytes" + tail;
    QTest::newRow("a kilobyte") << "en_US" << kb << 2 << limit
                                << "The picture cache holds 2 downloaded files, 1.0 KB" + tail;
    QTest::newRow("kilobytes, comma locale") << "de_DE" << qint64(35 * kb + 512) << 2 << limit
                                             << "The picture cache holds 2 downloaded files, 35,5 KB" + tail;
    // 1048556 bytes are 1023.98 KB, which at one decimal would read 1024.0 KB, so the megabyte
    // unit is used and shows 1.0 MB.
    QTest::newRow("rounds up to a megabyte") << "en_US" << mb - 20 << 3 << limit
                                             << "The picture cache holds 3 downloaded files, 1.0 MB" + tail;
    QTest::newRow("megabytes, comma locale") << "de_DE" << qint64(34.5 * mb) << 12 << limit
                                             << "The picture cache holds 12 downloaded files, 34,5 MB" + tail;
    // A limit of whole megabytes has no decimals but does get the locale's thousands separator.
    QTest::newRow("a limit of whole megabytes, thousands") << "en_US" << 3 * mb << 3 << 2000 * mb
                                             << "The picture cache holds 3 downloaded files, 3.0 MB of its "
                                                "2,000 MB limit, in /c.";
    // A limit below a megabyte is shown in kilobytes with one decimal.
    QTest::newRow("a limit below a megabyte") << "en_US" << qint64(100) << 1 << 512 * kb
                                              << "The picture cache holds 1 downloaded file, 100 bytes of its "
                                                 "512.0 KB limit, in /c.";
    QTest::newRow("empty") << "en_US" << qint64(0) << 0 << limit << "The picture cache is empty (limit 500 MB, /c).";
}

void TestPictureCache::summaries()
{
    QFETCH(QString, locale);
    QFETCH(qint64, bytes);
    QFETCH(int, entries);
    QFETCH(qint64, limit);
    QFETCH(QString, summary);
    const QLocale previous;
    // Summaries format numbers with the default locale, so it is set for this call only.
    QLocale::setDefault(QLocale(locale));
    const QString text = cachenote::summary({bytes, entries}, limit, "/c");
    // Restored before QCOMPARE, which returns on failure and would otherwise leave the locale
    // switched for later rows.
    QLocale::setDefault(previous);
    QCOMPARE(text, summary);
}

// Creates a QCoreApplication, which applicationDirPath needs to find the helper program.
QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
