// The image window as the program makes it: its controls and pages built
// when the window is first needed. The user must not see the difference:
// the same errors at start, and the same window, to the pixel, when shown.

#include "deferredsourcepages.h"
#include "imagewindowfixture.h"
#include "korvaneerror.h"
#include "startupfiles.h"

#include <QDateTimeEdit>
#include <QListWidget>
#include <QTimeZone>

#include <memory>

class TestImageWindowWhenNeeded : public QObject
{
    Q_OBJECT

private slots:
    void shownWindowIsTheWindowBuiltAtStart_data();
    void shownWindowIsTheWindowBuiltAtStart();
    void catalogueNoticeBuildsTheControls();
    void placeholderDecodedAtStartUnlessProven();
};

namespace {

QDateTime startInstant()
{
    return QDateTime(QDate(2026, 3, 20), QTime(21, 30), Qt::OffsetFromUTC, 3600);
}

// A clock that moves on an hour at every reading: pages that read it when
// they are built, after the start-up, would show a later time.
LocalClock movingClock()
{
    auto readings = std::make_shared<int>(0);
    return [readings] { return startInstant().addSecs(3600 * (*readings)++); };
}

} // namespace

void TestImageWindowWhenNeeded::shownWindowIsTheWindowBuiltAtStart_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("every file") << QString();
    QTest::newRow("fov.jpg") << "fov.jpg";
    QTest::newRow("images.lst") << "images.lst";
    QTest::newRow("ngc.lst") << "ngc.lst"; // the Messier table stays
}

void TestImageWindowWhenNeeded::shownWindowIsTheWindowBuiltAtStart()
{
    QFETCH(QString, missing);
    ImageWindowFixture f;
    f.writeAll();
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(f.path(missing)));
    const CameraOpticsData changed{45, 12};

    // Built at creation, then told of new optics.
    TForm2 &atStart = f.open([] { return startInstant(); });
    atStart.DallaForm1(1, changed);
    const QStringList reportedAtStart = f.scripted.shown;
    QCOMPARE(reportedAtStart.size(), missing.isEmpty() ? 0 : 1);

    // Built when first needed: the files are read, and their errors
    // reported, at creation; the notices that come before are kept.
    f.scripted.shown.clear();
    TForm2 later(nullptr, nullptr, f.optics, TForm2::Controls::WhenFirstNeeded);
    DeferredSourcePages pages(later, movingClock());
    QCOMPARE(f.scripted.shown, reportedAtStart);
    QCOMPARE(later.Objects.MessierTable.size(), atStart.Objects.MessierTable.size());
    QCOMPARE(later.Objects.NgcTable.size(), atStart.Objects.NgcTable.size());
    later.DallaForm1(1, changed);
    later.DallaForm1(0, f.optics);
    QVERIFY(!later.hasControls());
    QVERIFY(!later.ScrollBox1);
    QVERIFY(!pages.pages());

    atStart.showImageWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&atStart));
    const QImage expected = atStart.grab().toImage();
    atStart.hide();

    later.showImageWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QVERIFY(later.hasControls());
    QVERIFY(pages.pages());
    QCOMPARE(f.scripted.shown, reportedAtStart); // nothing more when shown
    for (int panel = 0; panel < 4; ++panel)
        QCOMPARE(later.statusText(panel), atStart.statusText(panel));
    QCOMPARE(later.frames().Label16->text(), atStart.frames().Label16->text());
    QCOMPARE(later.Image1->geometry(), atStart.Image1->geometry());
    QCOMPARE(later.frames().PaintBox1->geometry(), atStart.frames().PaintBox1->geometry());
    QCOMPARE(later.shown().CurrentImage.FovWidthDeg, atStart.shown().CurrentImage.FovWidthDeg);
    QCOMPARE(pages.pages()->images.form().ListBox1->count(), f.images().form().ListBox1->count());
    // The pages' start-up steps took the time of the start-up.
    QCOMPARE(pages.pages()->moon.form().DateTimePicker1->dateTime(), utcPickerValue(startInstant()));
    QCOMPARE(pages.pages()->sun.form().DateTimePicker4->dateTime(), utcPickerValue(startInstant().addSecs(-3600)));
    QCOMPARE(later.grab().toImage(), expected);
}

void TestImageWindowWhenNeeded::catalogueNoticeBuildsTheControls()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 window(nullptr, nullptr, f.optics, TForm2::Controls::WhenFirstNeeded);
    DeferredSourcePages pages(window);

    // The catalogue is read again at the notice, by the "Images" page,
    // with the window still hidden.
    f.writeCatalogue({makeEntry(QStringLiteral("a"), QStringLiteral("A"), 1, {}),
                      makeEntry(QStringLiteral("b"), QStringLiteral("B"), 1, {})});
    window.DallaForm1(2, f.optics);
    QVERIFY(window.hasControls());
    QVERIFY(!window.isVisible());
    QVERIFY(pages.pages());
    QCOMPARE(pages.pages()->images.form().ListBox1->count(), 2);

    // A catalogue that cannot be read is reported at the notice, and the
    // list keeps what the start-up read.
    TForm2 other(nullptr, nullptr, f.optics, TForm2::Controls::WhenFirstNeeded);
    DeferredSourcePages otherPages(other);
    QVERIFY(QFile::remove(f.path(QStringLiteral("images.lst"))));
    QCOMPARE(f.scripted.texts(QStringLiteral("error")).size(), 0);
    other.DallaForm1(2, f.optics);
    QCOMPARE(f.scripted.texts(QStringLiteral("error")).size(), 1);
    QCOMPARE(otherPages.pages()->images.form().ListBox1->count(), 2);
}

// The placeholder is decoded at start the first time; bytes that decoded
// whole before are kept and decoded when shown. Changed bytes, damaged or
// not, are decoded at start again, so a damaged placeholder is reported
// at start as ever.
void TestImageWindowWhenNeeded::placeholderDecodedAtStartUnlessProven()
{
    ImageWindowFixture f;
    const QString folder = f.dir.path();
    const QByteArray placeholder = jpegOf(64, 48, Qt::darkGray);
    f.write(QStringLiteral("fov.jpg"), placeholder);

    const StartupPlaceholder first = ImageWindowStartupFiles::readPlaceholder(folder);
    QVERIFY(first.isDecoded());
    QVERIFY(QFile::exists(f.path(QStringLiteral("fov.idx"))));
    const StartupPlaceholder again = ImageWindowStartupFiles::readPlaceholder(folder);
    QVERIFY(!again.isDecoded());
    QCOMPARE(again.picture(), first.picture());

    // Cut short after a start that proved the whole file: the decoder's
    // error, at start.
    f.write(QStringLiteral("fov.jpg"), placeholder.left(placeholder.size() / 3));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, ImageWindowStartupFiles::readPlaceholder(folder));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, ImageWindowStartupFiles::readPlaceholder(folder));

    // Another whole picture is decoded once, then remembered instead.
    f.write(QStringLiteral("fov.jpg"), jpegOf(32, 32));
    QVERIFY(ImageWindowStartupFiles::readPlaceholder(folder).isDecoded());
    QCOMPARE(ImageWindowStartupFiles::readPlaceholder(folder).picture().size(), QSize(32, 32));

    // An index that is not the program's own is ignored and written again.
    f.write(QStringLiteral("fov.idx"), QByteArray("korvane placeholder index 1\n") + QByteArray(32, 'x') + '\n');
    QVERIFY(ImageWindowStartupFiles::readPlaceholder(folder).isDecoded());
    QVERIFY(!ImageWindowStartupFiles::readPlaceholder(folder).isDecoded());
}

QTEST_MAIN(TestImageWindowWhenNeeded)
#include "tst_imagewindowwhenneeded.moc"
