/*
 * Checks the data files the build places in the program folder for the image window. Each test
 * reads straight from the folder named by KORVANE_PROGRAM_DIR, so the tests can only pass once the
 * build has copied the files there. The object lists must hold whole fixed-size records. Every
 * picture in the image catalogue must be present and readable as JPEG. Object searches must give
 * the expected positions and texts, and fov.jpg must be a 900 x 900 JPEG.
 */
#include "imagecatalogue.h"
#include "objectcatalogue.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTest>

// What the build puts into the program folder for the image window.
class TestShippedViewerData : public QObject
{
    Q_OBJECT

private slots:
    void fileSizes();
    void everyCataloguePictureIsPresent();
    void objectTextsReadWell();
    void objectWithoutPositionIsNotOffered();
    void placeholderPicture();
};

namespace {

// The folder is fixed by a compile-time macro, so the tests read the build's program folder
// whatever the working directory is.
const QString ProgramDir = QStringLiteral(KORVANE_PROGRAM_DIR);

qint64 sizeOf(const QString &name)
{
    // QFileInfo::size gives 0 for a file that does not exist, so a missing list fails the
    // comparisons below instead of stopping the test.
    return QFileInfo(ProgramDir + u'/' + name).size();
}

ObjectTables shippedTables()
{
    ObjectTables tables;
    LoadObjectCatalogues(ProgramDir, tables);
    return tables;
}

} // namespace

void TestShippedViewerData::fileSizes()
{
    // An exact byte count ties the file to the record count: one extra or one cut-off record in
    // messier.lst changes the size by up to ObjectRecordSize and fails.
    QCOMPARE(sizeOf(QStringLiteral("messier.lst")), qint64(MessierCount) * ObjectRecordSize);
    QCOMPARE(sizeOf(QStringLiteral("ngc.lst")), qint64(NgcCount) * ObjectRecordSize);
    const qint64 images = sizeOf(QStringLiteral("images.lst"));
    QVERIFY(images > 0);
    // The image list's record count is not fixed here; only whole records are required.
    QCOMPARE(images % ImgdataSize, 0);
}

void TestShippedViewerData::everyCataloguePictureIsPresent()
{
    const QVector<imgdata> images = readImageCatalogue(ProgramDir);
    QCOMPARE(images.size(), 42);
    for (const imgdata &record : images) {
        QVERIFY2(record.presente, qPrintable(record.nomefile));
        QVERIFY2(record.secpix > 0, qPrintable(record.nomefile));
        // The picture's file name is the record's name plus ".jpg"; canRead needs a header that
        // parses, not just a file that exists.
        QVERIFY2(QImageReader(ProgramDir + u'/' + record.nomefile + QStringLiteral(".jpg")).canRead(),
                 qPrintable(record.nomefile));
    }
    // Looking up the full caption of the first record must give index 0.
    QCOMPARE(FindCatalogueImage(images, QStringLiteral("M31 Andromeda Galaxy")), 0);
}

void TestShippedViewerData::objectTextsReadWell()
{
    const ObjectTables tables = shippedTables();
    double ra = 0, dec = 0;
    FoundObjectData found;
    QVERIFY(SearchObject(tables, QStringLiteral("Messier"), QStringLiteral("M31"), {}, ra, dec, found));
    QCOMPARE(ra, 0.712319);
    QCOMPARE(dec, 41.269056);
    QCOMPARE(found.Text, QStringLiteral("M 31 Andromeda Galaxy (NGC 224)\r\nGalaxy in And (mag 4.4, 178')"));

    QStringList asked;
    // The callback records each question and always answers yes, so the list shows how often the
    // search asked.
    const auto confirm = [&asked](const QString &question) { asked << question; return true; };
    QVERIFY(SearchObject(tables, QStringLiteral("NGC"), QStringLiteral("224"), confirm, ra, dec, found));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(found.Text, QStringLiteral("NGC 224 Andromeda Galaxy (M 31)\r\nGalaxy in And (mag 4.4, 178')"));

    // A Messier object without a common name, and an NGC duplicate.
    QVERIFY(SearchObject(tables, QStringLiteral("Messier"), QStringLiteral("2"), {}, ra, dec, found));
    QCOMPARE(found.Text, QStringLiteral("M 2 (NGC 7089)\r\nGlobular cluster in Aqr (mag 6.3, 8.4')"));
    QVERIFY(SearchObject(tables, QStringLiteral("NGC"), QStringLiteral("61a"), confirm, ra, dec, found));
    QVERIFY2(found.Text.startsWith(QLatin1String("NGC 61A ")), qPrintable(found.Text));
}

void TestShippedViewerData::objectWithoutPositionIsNotOffered()
{
    // NGC 6991 has no position in the source: the search must not offer it
    // at RA 0, Dec 0.
    const ObjectTables tables = shippedTables();
    int questions = 0;
    double ra = -1, dec = -1;
    FoundObjectData found;
    // The callback counts questions; zero shows the object was turned down before any question was
    // put.
    QVERIFY(!SearchObject(tables, QStringLiteral("NGC"), QStringLiteral("6991"),
                          [&questions](const QString &) { ++questions; return true; }, ra, dec, found));
    QCOMPARE(questions, 0);
}

void TestShippedViewerData::placeholderPicture()
{
    QImageReader reader(ProgramDir + QStringLiteral("/fov.jpg"));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(900, 900));
}

QTEST_GUILESS_MAIN(TestShippedViewerData)
#include "tst_shippedviewerdata.moc"
