// Files opened in the image window from anywhere: dropped on it (one local
// file, a picture or a plan; anything else said, nothing changed) and
// chosen from "Open Recent", whose list follows every successful open and
// lives on in korvane.ini.

#include "../picture/fitsfixture.h"
#include "framingplan.h"
#include "imagewindowfixture.h"
#include "localpictureopener.h"
#include "recentfilesmenu.h"
#include "settings.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

class TestOpenFiles : public QObject
{
    Q_OBJECT

private slots:
    void droppedPictureOpens_data();
    void droppedPictureOpens();
    void refusedDropChangesNothing_data();
    void refusedDropChangesNothing();
    void dragOfOtherThanOneLocalFileIsRefused_data();
    void dragOfOtherThanOneLocalFileIsRefused();
    void openRecentFollowsWhatOpened();
};

namespace {

// korvane.ini in a temporary folder, in force (read and written) while it lives.
struct SettingsFileInForce
{
    // Captured when the struct is built, before the constructor body installs the file's settings,
    // so the destructor can put them back.
    Settings previous = settings();
    QString path;

    explicit SettingsFileInForce(const QString &file, const QByteArray &content)
        : path(file)
    {
        QFile ini(path);
        // Empty content leaves an empty file, which most tests pass.
        if (ini.open(QIODevice::WriteOnly))
            ini.write(content);
        reload();
    }
    ~SettingsFileInForce()
    {
        // Undoes reload in reverse order: the file is detached first, then the earlier settings go
        // back in.
        setSettingsFile(QString());
        installSettings(previous);
    }
    // The program started again: the file read anew.
    void reload()
    {
        // Settings come from the file first, then the file is named as the one to keep; calling
        // this after the window is reset stands for a restart.
        installSettings(Settings::load(path));
        setSettingsFile(path);
    }
    QByteArray content() const
    {
        QFile ini(path);
        // Read from disk each time, so tests see what was last written.
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
};

// Pixel values of 1000 plus i mod 97 make a 16-bit picture that is not flat; the default 300 by
// 200 is the size the tests expect once a FITS file opens.
QString writeFits(const QString &path, int width = 300, int height = 200)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    fitsfixture::Image image;
    image.bitpix = 16;
    image.axes = {width, height};
    image.raw.resize(size_t(width) * height);
    for (size_t i = 0; i < image.raw.size(); ++i)
        image.raw[i] = 1000 + double(i % 97);
    fitsfixture::write(path, image);
    return path;
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The caller owns the returned data; the events only point at it.
std::unique_ptr<QMimeData> urls(const QList<QUrl> &list)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

std::unique_ptr<QMimeData> localFile(const QString &path)
{
    return urls({QUrl::fromLocalFile(path)});
}

bool dragEnters(QWidget *target, const QMimeData &data)
{
    // All three actions are offered, so a refusal can only come from the data.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

// Drag enter, move and drop, as the window system sends them; then the
// opening, which follows the drop.
void dropOn(QWidget *target, const QMimeData &data)
{
    QVERIFY(dragEnters(target, data));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragMoveEvent move(QPoint(24, 22), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(24, 22), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction); // read, never moved away
    // Lets anything the drop posted run before the caller checks the window.
    QCoreApplication::processEvents();
}

// What the user sees of the window: a refused file changes none of it.
QStringList seen(TForm2 &w)
{
    // The cache key changes whenever a different picture is shown, so one string stands for the
    // whole image.
    QStringList state{QString::number(w.Image1->picture().cacheKey()),
                      w.Label2->text(), w.Label4->text(), w.Label6->text(), w.Label8->text(), w.Label10->text()};
    for (int i = 0; i < 7; ++i)
        state << w.statusText(i);
    const QRect frame = w.frames().PaintBox1->geometry();
    state << QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    state << QStringLiteral("frame shown %1").arg(w.frames().CheckBox1->isChecked());
    return state;
}

QStringList entryTexts(const RecentFilesMenu &menu)
{
    QStringList texts;
    // Separators become "-", so expected lists read like the menu: files, "-", then "&Clear List".
    for (const QAction *item : menu.OpenRecent1->actions())
        texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

QAction *entry(const RecentFilesMenu &menu, int row)
{
    // value gives null for a row past the end.
    return menu.OpenRecent1->actions().value(row);
}

} // namespace

void TestOpenFiles::droppedPictureOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QSize>("size");

    // A folder and file name with blanks and non-ASCII letters must reach the opener intact.
    QTest::newRow("FITS on the window, blanks and letters beyond ASCII")
        << QString::fromUtf8("Nächte am See/Orion Gürtel.fits") << "window" << QSize(300, 200);
    QTest::newRow("JPEG on the picture") << "m42.JPG" << "picture" << QSize(400, 300);
    // The "&" checks the menu escaping below; dropped on the line edit, the file opens instead of
    // its path going into the field.
    QTest::newRow("PNG on a text field, which keeps its text")
        << "M81 & M82.png" << "text field" << QSize(400, 300);
}

void TestOpenFiles::droppedPictureOpens()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(QSize, size);
    ImageWindowFixture f;
    f.writeAll();
    SettingsFileInForce ini(f.path(QStringLiteral("korvane.ini")), {});
    TForm2 &w = f.open();
    const QString path = f.path(name);
    if (name.endsWith(QLatin1String(".fits"))) {
        writeFits(path);
    } else {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(picture.save(path, name.endsWith(QLatin1String(".png")) ? "PNG" : "JPEG"));
    }
    // The first line edit is used; its text is kept to check that the drop did not change it.
    QLineEdit *field = w.findChild<QLineEdit *>();
    QVERIFY(field);
    const QString fieldText = field->text();
    QWidget *on = target == "window" ? static_cast<QWidget *>(&w)
                : target == "picture" ? static_cast<QWidget *>(w.Image1)
                                      : static_cast<QWidget *>(field);

    dropOn(on, *localFile(path));

    // A successful drop shows no message or error.
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.Image1->pictureSize(), size);
    QCOMPARE(w.Label4->text(), QFileInfo(path).fileName());
    QCOMPARE(field->text(), fieldText);
    // Opened, so the first of the recent files: by name, the folder as tip.
    QCOMPARE(w.recentFiles()->files().entries(), QStringList{path});
    const QAction *first = entry(*w.recentFiles(), 0);
    // A "&" of the name is shown, not taken for a key.
    QCOMPARE(first->text(), QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The tip is the folder in native separators, the same text as the status tip.
    QCOMPARE(first->toolTip(), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    QCOMPARE(first->statusTip(), first->toolTip());
}

void TestOpenFiles::refusedDropChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("said");

    // "%1" is replaced with the full dropped path before comparing; every row is matched as a
    // prefix, since error texts go on with details.
    QTest::newRow("missing") << "gone.fits" << "message: The file \"%1\" does not exist.";
    QTest::newRow("folder") << "Pictures.fits" << "message: \"%1\" is a folder, not a picture or a framing plan.";
    QTest::newRow("neither picture nor plan")
        << "notes.txt" << "message: \"%1\" is neither a picture (FITS, JPEG, PNG, TIFF) nor a framing plan (.kfp).";
    // The first 600 bytes of a JPEG: the file exists with a picture's name but cannot be read in
    // full.
    QTest::newRow("a picture that cannot be read") << "half.jpg" << "error: Error loading picture half.jpg: ";
    QTest::newRow("a plan that cannot be read") << "broken.kfp" << "error: The framing plan \"broken.kfp\"";
}

void TestOpenFiles::refusedDropChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, said);
    ImageWindowFixture f;
    f.writeAll();
    SettingsFileInForce ini(f.path(QStringLiteral("korvane.ini")), {});
    TForm2 &w = f.open();
    // A picture opened first gives a refused drop something it could wrongly change, and gives the
    // recent list one entry.
    const QString shown = writeFits(f.path(QStringLiteral("belt.fits")));
    w.openFile(shown);
    // The frame is shown too, so seen also covers the frame's state.
    w.frames().CheckBox1->setChecked(true);
    // A folder whose name ends in .fits must be refused as a folder, not read as FITS.
    QDir(f.dir.path()).mkdir(QStringLiteral("Pictures.fits"));
    writeFile(f.path(QStringLiteral("notes.txt")), "a shopping list\n");
    writeFile(f.path(QStringLiteral("half.jpg")), jpegOf(400, 300).left(600));
    writeFile(f.path(QStringLiteral("broken.kfp")), "not a plan at all\n");
    const QStringList before = seen(w);
    const QByteArray settingsBefore = ini.content();
    QCOMPARE(f.scripted.shown, QStringList());

    const QString path = f.path(name);
    dropOn(&w, *localFile(path));

    // Exactly one text is shown, starting with its kind, "message: " or "error: ".
    QCOMPARE(f.scripted.shown.size(), 1);
    const QString expected = said.contains(QLatin1String("%1")) ? said.arg(path) : said;
    QVERIFY2(f.scripted.shown.first().startsWith(expected), qPrintable(f.scripted.shown.first()));
    QCOMPARE(seen(w), before);
    // Not opened, so not a recent file.
    QCOMPARE(w.recentFiles()->files().entries(), QStringList{shown});
    // The settings file stays the same byte for byte.
    QCOMPARE(ini.content(), settingsBefore);
}

void TestOpenFiles::dragOfOtherThanOneLocalFileIsRefused_data()
{
    QTest::addColumn<QStringList>("dragged"); // file names in the folder, or URLs
    QTest::addColumn<bool>("asText");

    QTest::newRow("two files") << QStringList{"a.fits", "b.fits"} << false;
    QTest::newRow("a file on a server") << QStringList{"https://example.org/m31.jpg"} << false;
    QTest::newRow("a file's name as text") << QStringList{"a.fits"} << true;
}

void TestOpenFiles::dragOfOtherThanOneLocalFileIsRefused()
{
    QFETCH(QStringList, dragged);
    QFETCH(bool, asText);
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    writeFits(f.path(QStringLiteral("a.fits")));
    writeFits(f.path(QStringLiteral("b.fits")));
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString &name : dragged)
        list << (name.contains(QLatin1Char(':')) ? QUrl(name) : QUrl::fromLocalFile(f.path(name)));
    if (asText)
        data->setText(f.path(dragged.first()));
    else
        data->setUrls(list);
    const QStringList before = seen(w);

    // Both the window and the picture refuse the drag as soon as it enters.
    QVERIFY(!dragEnters(&w, *data));
    QVERIFY(!dragEnters(w.Image1, *data));
    // A drop all the same (a window system that sends it regardless) opens nothing.
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);
    QCoreApplication::processEvents();
    // Not accepted, and nothing shown or changed.
    QVERIFY(!drop.isAccepted());
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(seen(w), before);
}

void TestOpenFiles::openRecentFollowsWhatOpened()
{
    ImageWindowFixture f;
    f.writeAll();
    // The user's own lines in the file, which every later write must keep.
    SettingsFileInForce ini(f.path(QStringLiteral("korvane.ini")),
                            "; my settings\n[Night]\nMinimumAltitudeDeg=25\n");
    TForm2 *w = &f.open();
    RecentFilesMenu *recent = w->recentFiles();
    // Right after "Open Picture...", disabled while the list is empty.
    const QList<QAction *> items = w->PopupMenu1->actions();
    // The Open Recent submenu sits right after Open Picture in the popup menu.
    QCOMPARE(items.value(items.indexOf(w->localPictures()->OpenPicture1) + 1), recent->OpenRecent1->menuAction());
    QCOMPARE(recent->OpenRecent1->title(), QStringLiteral("Open Recen&t"));
    QVERIFY(!recent->OpenRecent1->menuAction()->isEnabled());
    // Even an empty list shows the separator and Clear List.
    QCOMPARE(entryTexts(*recent), (QStringList{"-", "&Clear List"}));

    // A picture through its dialog, a plan through its dialog, a picture dropped.
    const QString belt = writeFits(f.path(QString::fromUtf8("Nächte am See/Orion Gürtel.fits")));
    // fileAnswers queues what the file dialogs return, one per dialog, in order.
    f.scripted.fileAnswers << belt;
    w->localPictures()->OpenPicture1->trigger();
    f.choose(0);
    const QString plan = f.path(QStringLiteral("m31 plan.kfp"));
    FramingPlan planned = w->frames().currentPlan();
    // The main window's telescope, which this test has not.
    planned.focalLengthMm = 800;
    planned.apertureMm = 200;
    framingplan::writePlan(plan, planned);
    f.scripted.fileAnswers << plan;
    w->OpenFraming1->trigger();
    const QString moon = writeFile(f.path(QStringLiteral("moon.jpg")), jpegOf(400, 300));
    dropOn(w, *localFile(moon));
    // What did not open is not listed.
    f.scripted.fileAnswers << writeFile(f.path(QStringLiteral("half.jpg")), jpegOf(400, 300).left(600));
    w->localPictures()->OpenPicture1->trigger();
    f.scripted.fileAnswers << f.path(QStringLiteral("gone.kfp"));
    w->OpenFraming1->trigger();
    // Failed dialog opens report errors, not messages; the log is then cleared so later checks
    // start empty.
    QCOMPARE(f.scripted.texts(QStringLiteral("message")), QStringList());
    QVERIFY2(f.scripted.texts(QStringLiteral("error")).size() == 2, qPrintable(f.scripted.shown.join(" | ")));
    f.scripted.shown.clear();

    // Newest first: the moon dropped last, then the plan, then the belt picture.
    QCOMPARE(recent->files().entries(), (QStringList{moon, plan, belt}));
    QVERIFY(recent->OpenRecent1->menuAction()->isEnabled());
    // The menu shows file names only, followed by the separator and Clear List.
    QCOMPARE(entryTexts(*recent),
             (QStringList{"moon.jpg", "m31 plan.kfp", QString::fromUtf8("Orion Gürtel.fits"), "-", "&Clear List"}));

    // Chosen from the list: opened, and first again.
    entry(*recent, 2)->trigger();
    QCOMPARE(w->Image1->pictureSize(), QSize(300, 200));
    QCOMPARE(recent->files().entries(), (QStringList{belt, moon, plan}));

    // A file gone since: said, and taken off the list; the picture stays.
    QVERIFY(QFile::remove(moon));
    const QStringList before = seen(*w);
    // Row 1 is now the moon picture, deleted from disk just before.
    entry(*recent, 1)->trigger();
    QCOMPARE(f.scripted.shown,
             QStringList{QStringLiteral("message: The file \"%1\" no longer exists; it is taken off the recent files.")
                             .arg(moon)});
    QCOMPARE(seen(*w), before);
    QCOMPARE(recent->files().entries(), (QStringList{belt, plan}));

    // In korvane.ini: the list's lines, the user's lines as they were.
    QCOMPARE(ini.content(), "; my settings\n[Night]\nMinimumAltitudeDeg=25\n[Recent]\nFile1=" + belt.toUtf8()
                                + "\nFile2=" + plan.toUtf8() + "\n");

    // The program started again: the same list.
    f.pages.reset();
    f.window.reset();
    ini.reload();
    w = &f.open();
    recent = w->recentFiles();
    QCOMPARE(entryTexts(*recent),
             (QStringList{QString::fromUtf8("Orion Gürtel.fits"), "m31 plan.kfp", "-", "&Clear List"}));

    // Eleven more: the ten newest stay.
    QStringList opened;
    // Each new file goes in front of opened, so opened is newest first like the list; after eleven
    // opens, belt, plan and night 1 have fallen off.
    for (int i = 1; i <= 11; ++i) {
        opened.prepend(writeFile(f.path(QStringLiteral("night %1.jpg").arg(i)), jpegOf(40, 30)));
        w->openFile(opened.first());
    }
    QCOMPARE(recent->files().entries(), opened.first(RecentFiles::Capacity));
    // No eleventh entry is written to the file.
    QVERIFY(!ini.content().contains("File11="));

    // "Clear List": nothing listed, nothing remembered.
    recent->ClearList1->trigger();
    QVERIFY(!recent->OpenRecent1->menuAction()->isEnabled());
    QCOMPARE(entryTexts(*recent), (QStringList{"-", "&Clear List"}));
    // Clearing leaves the [Recent] header with no File lines and the user's lines untouched.
    QCOMPARE(ini.content(), QByteArray("; my settings\n[Night]\nMinimumAltitudeDeg=25\n[Recent]\n"));
    QCOMPARE(f.scripted.texts(QStringLiteral("error")), QStringList());
}

QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
