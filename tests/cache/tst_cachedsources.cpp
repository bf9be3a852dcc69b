// The online-source pages with the picture cache installed, against the
// loopback servers, which count the requests: what goes out, what the cache
// answers, and what the window shows after each.
#include "../sources/sourcepagesfixture.h"
#include "downloadobserver.h"
#include "filesizelimit.h"
#include "../picture/fitsfixture.h"
#include "picturecache.h"
#include "wcsskymapping.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

class SourcePages;
using SourceClick = void (*)(SourcePages &);
// A plain function pointer registered as a metatype, so a QTest data column can carry the click
// itself.
Q_DECLARE_METATYPE(SourceClick)

class TestCachedSources : public QObject
{
    Q_OBJECT

private slots:
    void secondRequest_data();
    void secondRequest();
    void offlineMissKeepsTheUsualMessage_data();
    void offlineMissKeepsTheUsualMessage();
    void serverRefusalIsNotOffline();
    void cancelIsNotOffline();
    void damagedEntryIsFetchedAgain();
    void entryFromTheFutureIsOutOfDate_data();
    void entryFromTheFutureIsOutOfDate();
    void failedRequestTakesTheOldNoteAway_data();
    void failedRequestTakesTheOldNoteAway();
    void undecodableEntryIsFetchedAgainInTheSameClick_data();
    void undecodableEntryIsFetchedAgainInTheSameClick();
    void highResolutionMoonLeavesNoFileBehind();
    void highResolutionMoonThatIsNoTiff();
    void fullDiskStillShowsThePicture();
    void ps1TableAndCutoutBothAnsweredOffline();
    void fitsSurveyFromTheCacheKeepsItsSky();
    void menuShowsTheSizeAndEmptiesTheCache();
};

namespace {

// The fixture's window and servers, with a cache of its own in a temporary
// folder and a clock the test moves.
struct CachedFixture : SourcePagesFixture
{
    // Members initialise in declaration order: the folder and the clock must exist before `cache`
    // is built from them, and `cache` before it is installed.
    QTemporaryDir cacheDir;
    QDateTime clock{QDate(2025, 3, 1), QTime(20, 0), Qt::UTC};
    // The lambda reads `clock` on every call, so each later() changes the time the cache judges an
    // entry's age by.
    PictureCache cache{cacheDir.filePath("korvane"), PictureCache::DefaultLimitBytes, [this] { return clock; }};
    // installPictureCache hands back the cache installed before; the destructor puts that one
    // back.
    PictureCache *previous = installPictureCache(&cache);

    ~CachedFixture() { installPictureCache(previous); }

    // A negative count moves the clock back, which is how entryFromTheFutureIsOutOfDate dates an
    // entry ahead of "now".
    void later(qint64 seconds) { clock = clock.addSecs(seconds); }
    // Closing both servers makes every request fail to connect. That is the "offline" case, unlike
    // a server that answers with an error status.
    void goOffline()
    {
        tls.close();
        plain.close();
    }
};

// The picture URLs point back at the same loopback server, so the Moon's picture downloads are
// served and counted there too.
QJsonObject moonReply(const LoopbackServer &server)
{
    QJsonObject reply{
        {"time", "06 Jul 2024 05:00 UT"}, {"phase", 3.04}, {"obscuration", 0.0}, {"age", 27.456},
        {"diameter", 1861.7}, {"distance", 385123.4}, {"j2000_ra", 6.512}, {"j2000_dec", 23.71},
        {"subsolar_lon", -81.5}, {"subsolar_lat", 1.2}, {"subearth_lon", 5.3}, {"subearth_lat", -6.4},
        {"posangle", 355.96}, {"filename", "moon.1234.jpg"},
    };
    reply["image"] = QJsonObject{{"url", server.url("/moon/image.jpg")}};
    reply["image_highres"] = QJsonObject{{"url", server.url("/moon/image_highres.tif")}};
    reply["su_image"] = QJsonObject{{"url", server.url("/moon/su_image.jpg")}};
    reply["su_image_highres"] = QJsonObject{{"url", server.url("/moon/su_image_highres.tif")}};
    return reply;
}

void serveEverything(CachedFixture &f)
{
    f.tls.setBody("/current/cgi/runquery.pl", jpegOf(1800, 1800, Qt::darkRed));
    f.tls.setBody("/data/realtime/c3/1024/latest.jpg", jpegOf(1024, 1024, Qt::yellow));
    f.tls.setBody("/data/synoptic/sunspots_earth/sunspots_1024_20240701.jpg", jpegOf(1024, 1024, Qt::darkYellow));
    f.tls.setBody("/cgi-bin/wspace", jpegOf(800, 800, Qt::darkCyan));
    f.tls.setBody("/cgi-bin/Yourtel", gifOf(1024, 1024));
    // The path carries the date and hour that clickMoon sets, 2024-07-06 05:00; any other time
    // would find no body.
    f.tls.setBody("/api/dialamoon/2024-07-06T05:00", QJsonDocument(moonReply(f.tls)).toJson());
    f.tls.setBody("/moon/image.jpg", jpegOf(730, 730, Qt::lightGray));
    f.tls.setBody("/moon/image_highres.tif", tiffOf(512, 400));
}

// Asks for one picture as the user does: the page's settings, then its
// "Get Image" button.
// Each source's request as a user makes it. The tables' rows carry the
// click itself, so that no row's name picks the code it runs.
void clickSurvey(SourcePages &p)
{
    p.surveys.form().ComboBox2->setCurrentIndex(0);
    p.surveys.form().ComboBox4->setCurrentText("1");
    p.surveys.form().NumberBox1->setValue(5.575);
    p.surveys.form().NumberBox2->setValue(22.017);
    p.surveys.form().Button1->click();
}

// The date matches the archive picture's path in serveEverything, 20240701. Indexes 0 and 8 of
// ComboBox11 are the two data sets the tables call archive and latest.
void clickSun(SourcePages &p, int dataSet)
{
    p.sun.form().DateTimePicker4->setDate(QDate(2024, 7, 1));
    p.sun.form().ComboBox11->setCurrentIndex(dataSet);
    p.sun.form().Button10->click();
}
void clickSunArchive(SourcePages &p) { clickSun(p, 0); }
void clickSunLatest(SourcePages &p) { clickSun(p, 8); }

void clickPlanet(SourcePages &p) { p.solSys.form().Button7->click(); }

void clickSkyMap(SourcePages &p) { p.skyMaps.form().Button8->click(); }

void clickMoon(SourcePages &p, bool highResolution)
{
    p.moon.form().DateTimePicker1->setDateTime(QDateTime(QDate(2024, 7, 6), QTime(5, 0)));
    // Checked, the Moon request also fetches the TIFF served at /moon/image_highres.tif, 512 x
    // 400.
    p.moon.form().CheckBox4->setChecked(highResolution);
    p.moon.form().Button6->click();
}
void clickMoonHour(SourcePages &p) { clickMoon(p, false); }
void clickMoonHighResolution(SourcePages &p) { clickMoon(p, true); }

// In seconds, the unit that later() takes.
const qint64 Minute = 60, Hour = 3600, Day = 24 * 3600;

} // namespace

// Columns: the click, the seconds the clock moves before the second click, whether both servers
// close first, the new requests that click should make, and the note expected in status panel 4.
// For example, "sun latest" answers from the cache at 59 minutes, but at Hour + 1 = 3601 s it asks
// again and shows no note. Offline, the same stale entry is shown with "(offline, out of date)".
void TestCachedSources::secondRequest_data()
{
    QTest::addColumn<SourceClick>("click");
    QTest::addColumn<qint64>("later");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("requestsAgain");
    QTest::addColumn<QString>("note");

    QTest::newRow("survey, at once") << &clickSurvey << qint64(10) << false << 0 << "from cache, less than a minute old";
    QTest::newRow("survey, 3 days later") << &clickSurvey << 3 * Day + 5 * Hour << false << 0 << "from cache, 3 days old";
    QTest::newRow("survey, offline") << &clickSurvey << 40 * Day << true << 0 << "from cache, 40 days old";
    QTest::newRow("sun archive, a year later") << &clickSunArchive << 365 * Day << false << 0
                                               << "from cache, 365 days old";
    QTest::newRow("sun latest, within its hour") << &clickSunLatest << 59 * Minute << false << 0
                                                 << "from cache, 59 minutes old";
    QTest::newRow("sun latest, past its hour") << &clickSunLatest << Hour + 1 << false << 1 << "";
    QTest::newRow("sun latest, past its hour, offline")
        << &clickSunLatest << 5 * Hour << true << 0 << "from cache, 5 hours old (offline, out of date)";
    QTest::newRow("planet, offline") << &clickPlanet << 2 * Day << true << 0 << "from cache, 2 days old";
    QTest::newRow("sky map, a month later") << &clickSkyMap << 30 * Day << false << 0 << "from cache, 30 days old";
    QTest::newRow("moon, within the hour") << &clickMoonHour << 30 * Minute << false << 0 << "from cache, 30 minutes old";
    // Past the hour only the Moon's data is asked for again (one request); the picture still comes
    // from the cache, hence the cache note.
    QTest::newRow("moon, past the hour: the data again, the picture kept")
        << &clickMoonHour << 2 * Hour << false << 1 << "from cache, 2 hours old";
    QTest::newRow("moon, past the hour, offline")
        << &clickMoonHour << 2 * Hour << true << 0 << "from cache, 2 hours old (offline, out of date)";
    QTest::newRow("moon high resolution, offline") << &clickMoonHighResolution << 10 * Minute << true << 0
                                                   << "from cache, 10 minutes old";
}

void TestCachedSources::secondRequest()
{
    QFETCH(SourceClick, click);
    QFETCH(qint64, later);
    QFETCH(bool, offline);
    QFETCH(int, requestsAgain);
    QFETCH(QString, note);

    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    click(p);
    // The first click must go to the network: no dialog and no cache note.
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.statusText(4), QString());
    // The second click must leave the window exactly as this snapshot, whether it was answered by
    // the cache or by the server.
    const QStringList fetched = windowState(w);
    const int requests = f.requests().size();
    QVERIFY(requests > 0);

    w.Button4Click(); // the view moves, so showing the picture again shows
    f.later(later);
    if (offline)
        f.goOffline();
    click(p);

    QCOMPARE(f.scripted.shown, QStringList());
    // Only the requests made by the second click are counted, by subtracting those of the first.
    QCOMPARE(f.requests().size() - requests, requestsAgain);
    QCOMPARE(windowState(w), fetched);
    QCOMPARE(w.statusText(4), note);
    // A catalogue picture is no cached one.
    f.images().form().ListBox1->setCurrentRow(0);
    QCOMPARE(w.statusText(4), QString());
}

void TestCachedSources::offlineMissKeepsTheUsualMessage_data()
{
    QTest::addColumn<SourceClick>("click");
    QTest::addColumn<QString>("prefix");
    // The Sun, the planets and the Moon describe the picture asked for
    // before it comes; the others leave the window as it was.
    QTest::addColumn<bool>("windowKept");
    // The Moon fails on its data request before any picture, hence its different prefix.
    QTest::newRow("survey") << &clickSurvey << "message: Error loading image: " << true;
    QTest::newRow("sun latest") << &clickSunLatest << "message: Error loading image: " << false;
    QTest::newRow("planet") << &clickPlanet << "message: Error loading image: " << false;
    QTest::newRow("sky map") << &clickSkyMap << "message: Error loading image: " << true;
    QTest::newRow("moon: the data") << &clickMoonHour << "message: Error downloading : " << false;
}

void TestCachedSources::offlineMissKeepsTheUsualMessage()
{
    QFETCH(SourceClick, click);
    QFETCH(QString, prefix);
    QFETCH(bool, windowKept);

    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // Offline before any click, so the cache is still empty and the request can only miss.
    const QStringList before = windowState(w);
    f.goOffline();
    click(p);

    QVERIFY(!f.scripted.shown.isEmpty());
    const QString shown = f.scripted.shown.first();
    // The page's usual message comes first, followed by the suffix that says why it failed.
    QVERIFY2(shown.startsWith(prefix) && shown.endsWith(" (offline, not in the cache)"), qPrintable(shown));
    QCOMPARE(w.statusText(4), QString());
    if (windowKept)
        QCOMPARE(windowState(w), before);
    // A failed request stores nothing.
    QCOMPARE(f.cache.usage().entries, 0);
}

void TestCachedSources::serverRefusalIsNotOffline()
{
    // The server answers, with an error: that is no reason to show a
    // real-time picture past its hour.
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    clickSunLatest(p);
    f.later(2 * Hour);
    // A 503 is an answer from the server, so the two-hour-old copy is not shown in its place.
    f.tls.setReply("/data/realtime/c3/1024/latest.jpg", {503, "Service Unavailable", {}, "busy"});
    clickSunLatest(p);
    QCOMPARE(f.scripted.shown, QStringList{"message: Error: Service Unavailable"});
    // Both servers stay up: the first fetch and the refused second request are the two lines
    // recorded.
    QCOMPARE(f.tls.requestLines().size(), 2);
    QCOMPARE(w.statusText(4), QString());
}

// Presses Cancel as soon as a download starts, as the user may.
struct CancellingObserver : DownloadObserver
{
    // Installed while the object lives, so only the clicks inside the braces in cancelIsNotOffline
    // are cancelled.
    DownloadObserver *previous = installDownloadObserver(this);
    ~CancellingObserver() override { installDownloadObserver(previous); }
    // The zero-delay timer runs the cancel on the next turn of the event loop, after started() has
    // returned and the request is under way.
    void started(std::function<void()> cancel) override { QTimer::singleShot(0, cancel); }
    void progressed(qint64, qint64) override {}
    void finished() override {}
};

void TestCachedSources::cancelIsNotOffline()
{
    // A Cancel ends the request as the user asked: no copy past its hour,
    // and no talk of being offline.
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    clickSunLatest(p);
    // With no answer coming, the requests stay open, so the cancel and not a reply ends them; the
    // latest Sun picture and the planet view are both held this way.
    f.tls.setNoAnswer("/data/realtime/c3/1024/latest.jpg");
    f.tls.setNoAnswer("/cgi-bin/wspace");
    f.later(2 * Hour);
    {
        CancellingObserver cancelling;
        clickSunLatest(p);
        clickPlanet(p);
    }
    // Each cancelled request reports "Operation canceled" with no offline suffix, and no stale
    // copy is shown.
    QCOMPARE(f.scripted.shown, (QStringList{"message: Error loading image: Operation canceled",
                                            "message: Error loading image: Operation canceled"}));
    QCOMPARE(w.statusText(4), QString());
}

void TestCachedSources::damagedEntryIsFetchedAgain()
{
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    clickSurvey(p);
    const QStringList fetched = windowState(w);
    QCOMPARE(f.cache.usage().entries, 1);
    // One survey click stores exactly one .entry file, so the first one listed is that request's.
    const QString entry = QDir(f.cache.folder()).entryInfoList({"*.entry"}).first().filePath();
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The bytes are overwritten in the middle of the file, so the entry can no longer be read back
    // whole.
    file.seek(file.size() / 2);
    file.write("damage");
    file.close();

    clickSurvey(p);
    QCOMPARE(f.scripted.shown, QStringList());
    // The damaged entry is set aside and fetched again without a message: two requests in all.
    QCOMPARE(f.requests().size(), 2);
    QCOMPARE(windowState(w), fetched);
    QCOMPARE(w.statusText(4), QString());
    // Kept whole again.
    clickSurvey(p);
    // The fresh copy replaced the damaged one, so the third click is answered without a request.
    QCOMPARE(f.requests().size(), 2);
    QCOMPARE(w.statusText(4), "from cache, less than a minute old");
}

void TestCachedSources::entryFromTheFutureIsOutOfDate_data()
{
    QTest::addColumn<SourceClick>("click");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("requestsAgain");
    QTest::addColumn<QString>("note");
    // The clock is set back three hours after the first request, as on a
    // small computer without a clock battery at a dark site.
    QTest::newRow("sun latest: asked again") << &clickSunLatest << false << 1 << "";
    // Offline, the entry dated ahead is shown, but as out of date.
    QTest::newRow("sun latest, offline: out of date")
        << &clickSunLatest << true << 0 << "from cache, dated 3 hours ahead of the clock (offline, out of date)";
    QTest::newRow("moon data: asked again, the picture kept")
        << &clickMoonHour << false << 1 << "from cache, dated 3 hours ahead of the clock";
    QTest::newRow("moon data, offline: out of date")
        << &clickMoonHour << true << 0 << "from cache, dated 3 hours ahead of the clock (offline, out of date)";
    // A survey entry is answered even when dated ahead; only the note shows the three hours.
    QTest::newRow("a survey never changes: answered")
        << &clickSurvey << false << 0 << "from cache, dated 3 hours ahead of the clock";
}

void TestCachedSources::entryFromTheFutureIsOutOfDate()
{
    QFETCH(SourceClick, click);
    QFETCH(bool, offline);
    QFETCH(int, requestsAgain);
    QFETCH(QString, note);

    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    click(p);
    const QStringList fetched = windowState(w);
    const int requests = f.requests().size();

    // Moving the clock back three hours dates the stored entry three hours in the future.
    f.later(-3 * Hour);
    if (offline)
        f.goOffline();
    click(p);
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.requests().size() - requests, requestsAgain);
    QCOMPARE(windowState(w), fetched);
    QCOMPARE(w.statusText(4), note);
}

void TestCachedSources::failedRequestTakesTheOldNoteAway_data()
{
    QTest::addColumn<SourceClick>("click");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("message");
    QTest::newRow("sun, offline, not cached") << &clickSunLatest << true << "message: Error loading image: ";
    QTest::newRow("planet, offline, not cached") << &clickPlanet << true << "message: Error loading image: ";
    // Only the latest Sun picture's path gets the 404, so this row needs clickSunLatest.
    QTest::newRow("sun, refused by the server") << &clickSunLatest << false << "message: Error: Not Found";
}

// The Sun and planet pages describe the picture asked for before it comes;
// when it does not come, the note of the picture shown before (from the
// cache) does not stay beside that description.
void TestCachedSources::failedRequestTakesTheOldNoteAway()
{
    QFETCH(SourceClick, click);
    QFETCH(bool, offline);
    QFETCH(QString, message);

    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // Two sky-map clicks two hours apart: the second is answered from the cache and leaves its
    // note in panel 4.
    clickSkyMap(p);
    f.later(2 * Hour);
    clickSkyMap(p);
    QCOMPARE(w.statusText(4), "from cache, 2 hours old");
    // Panel 1 is saved to show afterwards that the failing page redrew it for its own picture.
    const QString skyMapScale = w.statusText(1);

    if (offline) {
        f.goOffline();
    } else {
        f.tls.setReply("/data/realtime/c3/1024/latest.jpg", {404, "Not Found", {}, "gone"});
    }
    // This click fails, offline or refused according to the row.
    click(p);
    QCOMPARE(f.scripted.shown.size(), 1);
    QVERIFY2(f.scripted.shown[0].startsWith(message), qPrintable(f.scripted.shown[0]));
    QVERIFY(w.statusText(1) != skyMapScale); // the window describes the picture asked for
    QCOMPARE(w.statusText(4), QString());
}

// Rewrites the one entry whose URL holds `pathPart` whole (its digest
// right) with a body that no picture decoder takes.
static void spoilEntryBody(PictureCache &cache, const QString &pathPart)
{
    // The entry is decoded and then encoded again, so the file stays whole and only its body is
    // spoiled, with 4096 bytes of one repeated value. A QVERIFY failure here returns from this
    // helper only, but the running test is still marked failed.
    int spoiled = 0;
    for (const QFileInfo &info : QDir(cache.folder()).entryInfoList({"*.entry"})) {
        QFile file(info.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        std::optional<CacheEntry> entry = PictureCache::decode(file.readAll());
        file.close();
        QVERIFY(entry);
        if (!entry->url.contains(pathPart))
            continue;
        entry->body = QByteArray(4096, '\x7f');
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(PictureCache::encode(*entry));
        ++spoiled;
    }
    // Exactly one stored URL may contain `pathPart`; otherwise the row is ambiguous and fails.
    QCOMPARE(spoiled, 1);
}

void TestCachedSources::undecodableEntryIsFetchedAgainInTheSameClick_data()
{
    QTest::addColumn<SourceClick>("click");
    QTest::addColumn<QString>("pathPart");
    QTest::newRow("survey JPEG") << &clickSurvey << "/current/cgi/runquery.pl";
    QTest::newRow("sun JPEG") << &clickSunArchive << "/sunspots_1024_20240701.jpg";
    QTest::newRow("sky map GIF") << &clickSkyMap << "/cgi-bin/Yourtel";
    QTest::newRow("moon JPEG") << &clickMoonHour << "/moon/image.jpg";
    // This click stores two entries, the Moon's data and the TIFF; only the TIFF is spoiled.
    QTest::newRow("moon TIFF") << &clickMoonHighResolution << "/moon/image_highres.tif";
}

void TestCachedSources::undecodableEntryIsFetchedAgainInTheSameClick()
{
    QFETCH(SourceClick, click);
    QFETCH(QString, pathPart);

    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    click(p);
    const QStringList fetched = windowState(w);
    const QSize size = w.Image1->pictureSize();
    const int requests = f.requests().size();
    // Noted so the test can later show that the spoiled entry was replaced rather than added to.
    const int entries = f.cache.usage().entries;
    spoilEntryBody(f.cache, pathPart);

    w.Button4Click();
    click(p);
    QCOMPARE(f.scripted.shown, QStringList());
    // The entry is read, fails to decode, and its one URL is fetched again within the same click:
    // exactly one new request, and for that path.
    QCOMPARE(f.requests().size() - requests, 1);
    QVERIFY(f.requests().last().contains(pathPart));
    QCOMPARE(windowState(w), fetched);
    QCOMPARE(w.Image1->pictureSize(), size);
    // Kept again as it came, and answered from the cache next time.
    QCOMPARE(f.cache.usage().entries, entries);
    // The body fetched again was stored, so this click makes no request.
    click(p);
    QCOMPARE(f.requests().size() - requests, 1);
    QCOMPARE(f.scripted.shown, QStringList());

    // Offline the same entry can only be dropped: the usual message.
    spoilEntryBody(f.cache, pathPart);
    // Offline, the spoiled entry cannot be replaced, so the click falls back to the usual message.
    f.goOffline();
    click(p);
    // The TIFF row expects two messages, the other rows one; the first always carries the offline
    // suffix.
    QCOMPARE(f.scripted.shown.size(), pathPart.endsWith(".tif") ? 2 : 1);
    QVERIFY2(f.scripted.shown[0].endsWith(" (offline, not in the cache)"), qPrintable(f.scripted.shown[0]));
}

// The labelled Moon is kept in the cache; no copy of it is left in the
// user's folder as "tmp.tif".
void TestCachedSources::highResolutionMoonLeavesNoFileBehind()
{
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    // The listing of the current folder, including hidden files, before any click; it must match
    // at the end.
    const QStringList before = QDir::current().entryList(QDir::Files | QDir::Hidden);
    clickMoonHighResolution(p);
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.Image1->pictureSize(), QSize(512, 400));
    QCOMPARE(w.shown().CurrentImage.ScaleArcsecPerPixel, 0.644);
    // Two entries: the Moon's JSON data and the TIFF.
    QCOMPARE(f.cache.usage().entries, 2);
    QVERIFY(!QFile::exists(QDir::current().filePath("tmp.tif")));
    // Neither the current folder nor the fixture's own folder may hold the TIFF afterwards.
    QVERIFY(!QFile::exists(f.path("tmp.tif")));

    w.Button4Click();
    f.goOffline();
    clickMoonHighResolution(p);
    QCOMPARE(f.scripted.shown, QStringList());
    // Offline, the same picture comes from the cache with no message and, as checked next, no file
    // written.
    QCOMPARE(w.Image1->pictureSize(), QSize(512, 400));
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), before);
}

// A labelled Moon that is no TIFF ends the request in the error box, as it
// always has; nothing is kept of it, and nothing is written.
void TestCachedSources::highResolutionMoonThatIsNoTiff()
{
    CachedFixture f;
    serveEverything(f);
    // A JPEG served at the .tif path, so the high-resolution Moon is not a TIFF.
    f.tls.setBody("/moon/image_highres.tif", jpegOf(64, 64, Qt::gray));
    f.openWithPages();
    const QStringList before = QDir::current().entryList(QDir::Files | QDir::Hidden);
    clickMoonHighResolution(*f.pages);
    QCOMPARE(f.scripted.shown.size(), 1);
    // The failure goes to the error box ("error: "), not to a message ("message: ").
    QVERIFY2(f.scripted.shown[0].startsWith("error: Error loading image: "), qPrintable(f.scripted.shown[0]));
    QCOMPARE(f.cache.usage().entries, 1); // the Moon's data only
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), before);
}

void TestCachedSources::fullDiskStillShowsThePicture()
{
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    {
        // Only during this click can no file grow past 16 KiB, so the cache cannot write the 1800
        // x 1800 picture's entry.
        FileSizeLimit full(16 * 1024); // the picture is larger
        clickSurvey(p);
    }
    QCOMPARE(f.scripted.shown, QStringList());
    // The cache write fails, but the picture is still shown and no message appears.
    QCOMPARE(w.Image1->pictureSize(), QSize(1800, 1800));
    QCOMPARE(f.cache.usage().entries, 0);
    // "*.entry*" with hidden files also catches any name that continues after ".entry", so nothing
    // partly written is left behind either.
    QCOMPARE(QDir(f.cache.folder()).entryList({"*.entry*"}, QDir::Files | QDir::Hidden), QStringList());
    clickSurvey(p);
    // Nothing was kept, so the second click, made after the limit is lifted, goes to the server
    // again.
    QCOMPARE(f.requests().size(), 2);
}

void TestCachedSources::ps1TableAndCutoutBothAnsweredOffline()
{
    CachedFixture f;
    // The first answer is a CSV table that names the file; the cutout request follows it, two
    // requests in all.
    f.tls.setBody("/cgi-bin/ps1filenames.py",
                  "projcell,subcell,ra,dec,filter,mjd,type,filename,shortname,badflag\n"
                  "1784,059,83.625,22.017,g,0,stack,/rings/x.stk.g.unconv.fits,x.fits,0\n");
    f.tls.setBody("/cgi-bin/fitscut.cgi", jpegOf(1800, 1800, Qt::darkMagenta));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().ComboBox2->setCurrentText("Pan-STARRS1");
    p.surveys.form().ComboBox3->setCurrentIndex(1);
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(f.tls.requestLines().size(), 2);
    const QStringList fetched = windowState(w);

    // Offline, both the table and the cutout must come from the cache, or the second click could
    // not finish.
    f.goOffline();
    p.surveys.form().Button1->click();
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(windowState(w), fetched);
    QCOMPARE(w.statusText(4), "from cache, less than a minute old");
}

// A FITS survey picture comes back from the cache with the sky mapping of
// its header, online and offline.
void TestCachedSources::fitsSurveyFromTheCacheKeepsItsSky()
{
    CachedFixture f;
    serveEverything(f);
    // A FITS survey picture whose header maps it to 83.625, 22.017.
    f.tls.setBody("/current/cgi/runquery.pl", fitsfixture::surveyFits(83.625, 22.017));
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    p.surveys.form().CheckBoxSurveysFits->setChecked(true);
    clickSurvey(p);
    QCOMPARE(f.scripted.shown, QStringList());
    // With the FITS box checked, the survey request asks for FITS.
    QVERIFY(f.requests().first().endsWith("&Return=FITS HTTP/1.1"));
    const auto *fetched = dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get());
    QVERIFY(fetched);
    // The sky position of the top-left pixel, compared below with the copy from the cache.
    const SkyPoint corner = *fetched->wcs().pixelToSky(QPointF(0, 0));
    const QStringList shown = windowState(w);

    // Online a day later, then offline another day on; both times the cache answers and no second
    // request goes out.
    for (const bool offline : {false, true}) {
        w.Button4Click();
        f.later(Day);
        if (offline)
            f.goOffline();
        clickSurvey(p);
        QCOMPARE(f.scripted.shown, QStringList());
        QCOMPARE(f.requests().size(), 1);
        QCOMPARE(windowState(w), shown);
        QVERIFY(w.statusText(4).startsWith("from cache, "));
        const auto *cached = dynamic_cast<const WcsSkyMapping *>(w.shown().skyMapping().get());
        QVERIFY(cached);
        // The cached copy still maps pixels through the FITS header's WCS, to the same right
        // ascension.
        QCOMPARE(cached->wcs().pixelToSky(QPointF(0, 0))->raDeg, corner.raDeg);
    }
}

void TestCachedSources::menuShowsTheSizeAndEmptiesTheCache()
{
    CachedFixture f;
    serveEverything(f);
    TForm2 &w = f.openWithPages();
    SourcePages &p = *f.pages;
    w.PictureCache1->trigger();
    // The empty cache still reports its 500 MB limit and its folder.
    QCOMPARE(f.scripted.shown,
             QStringList{"message: The picture cache is empty (limit 500 MB, " + f.cache.folder() + ")."});

    clickSurvey(p);
    clickPlanet(p);
    f.scripted.shown.clear();
    // One answer is used for each confirmation, in order: the first trigger is cancelled, the
    // second empties the cache.
    f.scripted.confirmAnswers = {false, true};
    w.PictureCache1->trigger();
    QCOMPARE(f.scripted.shown.size(), 1);
    // A survey picture and a planet view of a single colour: kilobytes,
    // asked with a button that says what it does.
    QVERIFY2(f.scripted.shown[0].startsWith("confirm: The picture cache holds 2 downloaded files, "),
             qPrintable(f.scripted.shown[0]));
    // The prompt gives the size, the limit and the folder, and its buttons name the action.
    QVERIFY2(f.scripted.shown[0].endsWith(" KB of its 500 MB limit, in " + f.cache.folder()
                                          + ".\n\nEmpty the picture cache? [Empty Cache, Cancel]"),
             qPrintable(f.scripted.shown[0]));
    QCOMPARE(f.cache.usage().entries, 2); // Cancel keeps them
    w.PictureCache1->trigger();
    QCOMPARE(f.cache.usage().entries, 0);

    // Emptied, the next request goes out again.
    const int requests = f.requests().size();
    // With the cache empty, the survey request goes to the server again, one more than before.
    clickSurvey(p);
    QCOMPARE(f.requests().size(), requests + 1);

    // Without a cache (as in every other test) the item says so.
    installPictureCache(nullptr);
    f.scripted.shown.clear();
    // The fixture's destructor still reinstalls the cache that was there before construction,
    // whatever is installed here.
    w.PictureCache1->trigger();
    QCOMPARE(f.scripted.shown, QStringList{"message: The picture cache is off."});
}

QTEST_MAIN(TestCachedSources)
#include "tst_cachedsources.moc"
