// The image window driven as a user drives it: start-up, and the picture
// catalogue's entries chosen and reloaded. The catalogue pictures' download,
// the picture area and the pointer read-out have tests of their own.

#include "imagewindowfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

// Qt Test driver for the image window; each slot builds its own ImageWindowFixture, writes the
// start-up files with writeAll() and opens a TForm2 through it, so no state passes between slots.
class TestImageWindow : public QObject
{
    Q_OBJECT

private slots:
    void startUp();
    void startUpStopsAtTheFirstFailure_data();
    void startUpStopsAtTheFirstFailure();
    void catalogueEntry_data();
    void catalogueEntry();
    void missingEntryKeepsThePreviousScale();
    void infoLinesAreShownAsPlainText();
    void catalogueReloadNotice();
};

// With every start-up file present, the window opens without any scripted dialog and with the
// default 1024x768 placeholder at 1"/px.
void TestImageWindow::startUp()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();

    // An empty list means start-up raised no message, error or file box at all.
    QCOMPARE(f.scripted.shown, QStringList());
    QCOMPARE(w.windowTitle(), QStringLiteral("Image FOV"));
    QCOMPARE(w.minimumSize(), QSize(450, 400));
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 1.000"));
    // The field comes from resolution times scale: 1024 x 1.000 / 60 = 17.07 gives 17.1', and 768
    // / 60 gives 12.8'.
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV ('): 17.1x12.8"));
    QCOMPARE(w.statusText(3), QString());
    QCOMPARE(w.Image1->geometry(), QRect(0, 94, 738, 554));
    QCOMPARE(w.frames().Label16->text(), QStringLiteral("30.0x20.0 (')"));
    QCOMPARE(f.images().form().ListBox1->count(), 1);
    QVERIFY(!f.images().form().Button3->isEnabled());
    QVERIFY(!w.frames().CheckBox1->isChecked());
    QVERIFY(!w.frames().CheckBox2->isEnabled());
    QVERIFY(!w.frames().Button5->isEnabled());
    QVERIFY(!w.SetCoordinate1->isEnabled());
    QCOMPARE(w.Objects.MessierTable.at(30).Number, 31);

    // The frame is placed in the middle although it is off: 30' x 20' on
    // 1024 x 768 pixels at 1"/px shown 738 x 554 is 1297 x 866.
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(-280, -62));
    QVERIFY(!w.frames().PaintBox1->isEnabled());

    QStringList pages;
    for (int i = 0; i < w.SelectImgSource->count(); ++i)
        pages << w.SelectImgSource->widget(i)->objectName() + QLatin1Char('=') + w.SelectImgSource->tabText(i);
    QCOMPARE(pages, QStringList({"Images=Images", "TabSheet4=Sun", "TabSheet1=Moon", "TabSheet2=Sol.Sys.",
                                 "SkyView=Surveys", "TabSheet3=Sky Maps"}));
    QCOMPARE(w.SelectImgSource->currentIndex(), 0);

    // The size limits and the scroll box are checked only after the window is shown, since they
    // depend on the screen it lands on.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(800, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect workArea = w.screen()->availableGeometry();
    QCOMPARE(w.maximumSize(), QSize(workArea.width() + 7, workArea.height() + 7));
    // The scroll box starts 257 px in and is 261 px narrower and 33 px shorter than the window, so
    // an 800 x 600 window gives a 539 x 567 view.
    QCOMPARE(w.ScrollBox1->geometry(), QRect(257, 8, 800 - 261, 600 - 33));
}

// Each row removes one start-up file; the expected columns follow the reading order fov.jpg,
// images.lst, Messier table, ngc.lst, where everything before the missing file is loaded and
// nothing after it.
void TestImageWindow::startUpStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("messierLoaded");
    QTest::addColumn<bool>("objectsLoaded");
    QTest::addColumn<QString>("resolution");

    QTest::newRow("fov.jpg") << "fov.jpg" << 0 << false << false << QString();
    QTest::newRow("images.lst") << "images.lst" << 0 << false << false << "Image Resol. 1024x768";
    // The Messier table read before the missing file stays.
    QTest::newRow("ngc.lst") << "ngc.lst" << 1 << true << false << "Image Resol. 1024x768";
}

void TestImageWindow::startUpStopsAtTheFirstFailure()
{
    QFETCH(QString, missing);
    QFETCH(int, listed);
    QFETCH(bool, messierLoaded);
    QFETCH(bool, objectsLoaded);
    QFETCH(QString, resolution);

    ImageWindowFixture f;
    f.writeAll();
    // The check also proves that writeAll() wrote the file, so the row cannot pass by removing
    // nothing.
    QVERIFY(QFile::remove(f.path(missing)));
    TForm2 &w = f.open();

    const QStringList errors = f.scripted.texts(QStringLiteral("error"));
    // Reading stops at the first failure, so exactly one error is expected even though later files
    // were never tried.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(missing), qPrintable(errors.first()));
    // Every missing file is said to be missing, the picture as the lists.
    QVERIFY2(errors.first().contains(QLatin1String("Cannot open file")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QLatin1String("No such file")), qPrintable(errors.first()));
    QCOMPARE(f.scripted.shown.size(), 1);
    QCOMPARE(f.images().form().ListBox1->count(), listed);
    QCOMPARE(w.Objects.MessierTable.at(30).Number == 31, messierLoaded);
    QCOMPARE(w.Objects.NgcTable.at(223).Designation == QLatin1String(" 224"), objectsLoaded);
    QCOMPARE(w.statusText(0), resolution);
    // The last step, placing the frame, did not run; the window still works.
    QCOMPARE(w.frames().PaintBox1->pos(), QPoint(358, 358));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 1.000"));
}

// Rows index into the six-entry catalogue written by catalogueEntry(); the caption, scale and
// author show which record and which picture the window settled on.
void TestImageWindow::catalogueEntry_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("downloadEnabled");
    QTest::addColumn<QString>("downloadCaption");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("message");

    const QString already = QStringLiteral("Image Already Downloaded");
    const QString download = QStringLiteral("Download Image From Server");
    QTest::newRow("present") << 0 << false << already << "Image Resol. 1800x1800" << "Arcsec/pix. 2.000"
                             << "Author of M 31" << QString();
    QTest::newRow("one byte off its digest") << 1 << true << download << "Image Resol. 1024x768"
                                             << "Arcsec/pix. 1.000" << "Author of Off" << QString();
    QTest::newRow("lower-case digest") << 2 << true << download << "Image Resol. 1024x768" << "Arcsec/pix. 1.000"
                                       << "Author of Lower" << QString();
    QTest::newRow("name with a path") << 3 << false << download << "Image Resol. 1024x768" << "Arcsec/pix. 1.000"
                                      << "Author of Escape"
                                      << "message: The picture of Escape cannot be shown or downloaded: "
                                         "the picture name holds a path separator.";
    // Rows 4 and 5 share the name "Dup"; both show the later record (scale 3, author "second") and
    // its present m31 picture, never the first record's absent one.
    QTest::newRow("first of two duplicates shows the later") << 4 << false << already << "Image Resol. 1800x1800"
                                                             << "Arcsec/pix. 3.000" << "second" << QString();
    QTest::newRow("second duplicate") << 5 << false << already << "Image Resol. 1800x1800" << "Arcsec/pix. 3.000"
                                      << "second" << QString();
}

void TestImageWindow::catalogueEntry()
{
    QFETCH(int, row);
    QFETCH(bool, downloadEnabled);
    QFETCH(QString, downloadCaption);
    QFETCH(QString, resolution);
    QFETCH(QString, scale);
    QFETCH(QString, author);
    QFETCH(QString, message);

    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    QByteArray off = m31;
    // Flipping the lowest bit of the middle byte keeps the size but breaks the MD5, so the file
    // counts as not downloaded.
    off[off.size() / 2] = char(off[off.size() / 2] ^ 1);
    f.write(QStringLiteral("off.jpg"), off);
    // The bytes match m31 exactly, and only the digest's letter case differs, yet the row still
    // expects the download to be offered.
    f.write(QStringLiteral("lower.jpg"), m31);
    imgdata first = makeEntry(QStringLiteral("absent"), QStringLiteral("Dup"), 5.0, md5Upper(m31));
    first.author = QStringLiteral("first");
    imgdata second = makeEntry(QStringLiteral("m31"), QStringLiteral("Dup"), 3.0, md5Upper(m31));
    second.author = QStringLiteral("second");
    // Catalogue order fixes the rows: 0 M 31, 1 Off, 2 Lower, 3 Escape, 4 and 5 the two Dup
    // records.
    f.writeCatalogue({makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(m31)),
                      makeEntry(QStringLiteral("off"), QStringLiteral("Off"), 2.0, md5Upper(m31)),
                      makeEntry(QStringLiteral("lower"), QStringLiteral("Lower"), 2.0, md5Upper(m31).toLower()),
                      makeEntry(QStringLiteral("../m31"), QStringLiteral("Escape"), 2.0, md5Upper(m31)),
                      first, second});
    TForm2 &w = f.open();
    QCOMPARE(f.images().form().ListBox1->count(), 6);
    QCOMPARE(f.images().form().ListBox1->item(4)->text(), QStringLiteral("Dup"));

    f.choose(row);
    QCOMPARE(f.images().form().Button3->isEnabled(), downloadEnabled);
    QCOMPARE(f.images().form().Button3->text(), downloadCaption);
    QCOMPARE(w.statusText(0), resolution);
    QCOMPARE(w.statusText(1), scale);
    QCOMPARE(w.Label2->text(), author);
    // Camera and processing lines come from makeEntry's defaults and are joined with CR LF, the
    // same for every row.
    QCOMPARE(w.Label6->text(), QStringLiteral("Camera\r\nOptics\r\nMount"));
    QCOMPARE(w.Label8->text(), QStringLiteral("10x300s\r\nPixInsight"));
    QCOMPARE(f.scripted.shown, message.isEmpty() ? QStringList() : QStringList{message});
    // The picture takes the fitted view's shape.
    QCOMPARE(w.Image1->width(), 738);
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);

    // Only the path-separator row also checks that forcing the button on cannot start a download.
    if (row == 3) {
        // Pressing the button anyway requests nothing and writes nothing.
        f.images().form().Button3->setEnabled(true);
        f.images().form().Button3->click();
        // The click adds one notice to the one from choosing the entry, and no partial file
        // appears beside the catalogue's pictures.
        QCOMPARE(f.scripted.shown.size(), 2);
        QVERIFY(!QFile::exists(f.path(QStringLiteral("m31.jpg.part"))));
    }
}

// A record's texts are outside data: markup in them shows as typed, and a
// picture it names is never read (an <img> of /dev/zero would read forever).
void TestImageWindow::infoLinesAreShownAsPlainText()
{
    ImageWindowFixture f;
    f.writeAll();
    const QByteArray m31 = jpegOf(1800, 1800);
    imgdata entry = makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(m31));
    entry.author = QStringLiteral("<img src=m31.jpg>");
    entry.ogg = QStringLiteral("<b>M 31</b>");
    f.writeCatalogue({entry});
    TForm2 &w = f.open();

    f.choose(0);

    QCOMPARE(w.Label2->text(), entry.author);
    // Each of the five info labels is forced to plain text, not only the one whose text holds
    // markup.
    for (QLabel *label : {w.Label2, w.Label4, w.Label6, w.Label8, w.Label10})
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

// Choosing an entry whose picture is missing keeps the previous 2"/px but falls back to the
// 1024x768 placeholder.
void TestImageWindow::missingEntryKeepsThePreviousScale()
{
    ImageWindowFixture f;
    f.writeAll();
    f.writeCatalogue({makeEntry(QStringLiteral("m31"), QStringLiteral("M 31"), 2.0, md5Upper(jpegOf(1800, 1800))),
                      makeEntry(QStringLiteral("gone"), QStringLiteral("Gone"), 9.0, QStringLiteral("00"))});
    TForm2 &w = f.open();
    f.choose(0);
    f.choose(1);
    QCOMPARE(w.statusText(0), QStringLiteral("Image Resol. 1024x768"));
    QCOMPARE(w.statusText(1), QStringLiteral("Arcsec/pix. 2.000"));
    // 1024 x 2 / 60 = 34.13 gives 34.1', and 768 x 2 / 60 = 25.6'.
    QCOMPARE(w.statusText(2), QStringLiteral("Image FOV ('): 34.1x25.6"));
    QCOMPARE(w.Label4->text(), QStringLiteral("Gone"));
}

void TestImageWindow::catalogueReloadNotice()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    // The catalogue is rewritten after opening, so the list only changes if a notice reloads it.
    f.writeCatalogue({makeEntry(QStringLiteral("a"), QStringLiteral("A"), 1, {}),
                      makeEntry(QStringLiteral("b"), QStringLiteral("B"), 1, {})});
    // Notice codes 0, 3 and -1 leave the list at the single entry read at start-up; only code 2
    // rereads the catalogue.
    for (int ignored : {0, 3, -1}) {
        w.DallaForm1(ignored, f.optics);
        QCOMPARE(f.images().form().ListBox1->count(), 1);
    }
    w.DallaForm1(2, f.optics);
    QCOMPARE(f.images().form().ListBox1->count(), 2);

    // A catalogue that cannot be read keeps the list as it was.
    QVERIFY(QFile::remove(f.path(QStringLiteral("images.lst"))));
    w.DallaForm1(2, f.optics);
    QCOMPARE(f.images().form().ListBox1->count(), 2);
    // The last index stays 1, that of the two entries already listed, after the failed reread.
    QCOMPARE(f.images().CatalogueLastIndex(), 1);
    // The failed reread reports one error and keeps the list it had.
    QCOMPARE(f.scripted.texts(QStringLiteral("error")).size(), 1);
}

QTEST_MAIN(TestImageWindow)
#include "tst_imagewindow.moc"
