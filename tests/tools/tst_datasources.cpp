/*
 * Exercises the datagen readers on tiny CSV sources written into a per-test temporary directory.
 * ngcFromCsv turns NGC rows plus a Messier cross-reference into ObjectRecord texts and pads its
 * result to NgcCount. picturesFromCsv, writePictureCatalogue and readImageCatalogue are checked as
 * a round trip, and against rows the picture reader must reject with a KorvaneError. Every input
 * goes through writeFile, which resolves names inside m_dir, so init must have run first.
 */
#include "imagecatalogue.h"
#include "korvaneerror.h"
#include "datagen/objectsource.h"
#include "datagen/picturesource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// datagen's readers of data/objects/ and data/pictures/, on small sources.
class TestDataSources : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each row starts from an empty
    // directory and files such as pictures/m31.jpg never carry over.
    void init();
    void objectTexts_data();
    void objectTexts();
    void shortNgcSourceIsPadded();
    void pictureCatalogueRoundTrip();
    void pictureSourceErrors_data();
    void pictureSourceErrors();

private:
    // Joins name onto m_dir, creating parent folders such as pictures/ first, and returns the full
    // path to hand to the reader under test.
    QString writeFile(const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QByteArray MessierHeader = "number,ngc,ra_hours,dec_deg,type,common_name,constellation,magnitude,size_arcmin\n";
const QByteArray NgcHeader =
    "designation,ra_hours,dec_deg,type,common_name,constellation,magnitude,size_arcmin,openngc_type\n";
const QByteArray PictureHeader =
    "file,object,author,camera,optics,mount,exposure,processing,tag1,tag2,tag3,tag4,credits,secpix,md5\n";
const QByteArray Picture = "\xFF\xD8 picture bytes";

// Uppercase hex MD5, the form the picture catalogue's md5 column holds and the round trip compares
// against.
QByteArray md5Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

} // namespace

void TestDataSources::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestDataSources::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(m_dir->path()).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Each row is one NGC line and the texts its record should carry. For 224, the Messier file maps
// NGC 224 to M 31, so the name gains "(M 31)"; 4.36 shows as "mag 4.4" and 177.83 as "178'". The
// last column drives the odd cases: "Dup of NGC 2244" becomes line one, a bracket with size but no
// magnitude shows only "1.6'", one with neither shows "mag ?", and a NoPos row leaves the
// designation empty and drops "in" from line two.
void TestDataSources::objectTexts_data()
{
    QTest::addColumn<QByteArray>("ngcRow");
    QTest::addColumn<QString>("designation");
    QTest::addColumn<QString>("lineOne");
    QTest::addColumn<QString>("lineTwo");
    QTest::addColumn<QString>("bracket");
    QTest::newRow("Messier object with a name")
        << QByteArray("224,0.712319,41.269056,Galaxy,Andromeda Galaxy,And,4.36,177.83,")
        << "224" << "Andromeda Galaxy (M 31)" << "Galaxy in And" << "mag 4.4, 178'";
    QTest::newRow("Messier object without a name")
        << QByteArray("7089,21.557503,-0.823306,Globular cluster,,Aqr,6.25,8.4,")
        << "7089" << "(M 2)" << "Globular cluster in Aqr" << "mag 6.3, 8.4'";
    QTest::newRow("duplicate, magnitude only")
        << QByteArray("2239,6.53,4.94,Open cluster,,Mon,4.8,,Dup of NGC 2244")
        << "2239" << "Duplicate of NGC 2244" << "Open cluster in Mon" << "mag 4.8";
    QTest::newRow("same position, nothing known")
        << QByteArray("370,1.112386,32.428694,Other,,Psc,,,Dup/Other (same position as NGC 372)")
        << "370" << "Same position as NGC 372" << "Other in Psc" << "mag ?";
    QTest::newRow("made from components, size only")
        << QByteArray("317,0.95,43.8,Galaxy,,And,,1.6,Synth: mean of 317A+317B")
        << "317" << "= 317A+317B" << "Galaxy in And" << "1.6'";
    QTest::newRow("no position: no designation")
        << QByteArray("6991,,,Other,,,,,NoPos (no position in source; Dup/NonEx/Other)")
        << "" << "NGC 6991: no position known" << "Other" << "mag ?";
}

void TestDataSources::objectTexts()
{
    QFETCH(QByteArray, ngcRow);
    QFETCH(QString, designation);
    QFETCH(QString, lineOne);
    QFETCH(QString, lineTwo);
    QFETCH(QString, bracket);
    // M 2 and M 31 with their NGC numbers 7089 and 224, so the first two rows find a Messier
    // number and the others find none.
    const QString messier = writeFile(QStringLiteral("messier.csv"),
                                      MessierHeader + "2,7089,21.557503,-0.823306,Globular cluster,,Aqr,6.25,8.4\n"
                                          + "31,224,0.712319,41.269056,Galaxy,Andromeda Galaxy,And,4.36,177.83\n");
    const QString ngc = writeFile(QStringLiteral("ngc.csv"), NgcHeader + ngcRow + '\n');
    // The single data row becomes the first record; the rest is padding, as the next test shows.
    const ObjectRecord o = ngcFromCsv(ngc, messier).first();
    QCOMPARE(o.Designation, designation);
    QCOMPARE(o.LineOneText, lineOne);
    QCOMPARE(o.LineTwoText, lineTwo);
    QCOMPARE(o.BracketText, bracket);
    if (designation.isEmpty()) {
        QCOMPARE(o.RaHours, 0.0);
        QCOMPARE(o.DecDeg, 0.0);
    }
}

void TestDataSources::shortNgcSourceIsPadded()
{
    const QString messier = writeFile(QStringLiteral("messier.csv"), MessierHeader);
    const QString ngc = writeFile(QStringLiteral("ngc.csv"),
                                  NgcHeader + "1,0.121067,27.708083,Galaxy,,Peg,13.4,1.57,\n"
                                      + "2,0.121419,27.678361,Galaxy,,Peg,14.8,0.95,\n");
    // Starts at -1, so a reader that never writes the padded count fails the comparison.
    int padded = -1;
    const QVector<ObjectRecord> records = ngcFromCsv(ngc, messier, &padded);
    // Two rows in, NgcCount records out: the rows keep their order, and the remaining NgcCount - 2
    // slots are padding that encodes to all-zero bytes, checked on the first and the last padded
    // slot.
    QCOMPARE(records.size(), NgcCount);
    QCOMPARE(padded, NgcCount - 2);
    QCOMPARE(records[1].Designation, QStringLiteral("2"));
    QCOMPARE(records[1].Number, 2);
    QCOMPARE(encodeObjectRecord(records[2]), QByteArray(ObjectRecordSize, '\0'));
    QCOMPARE(encodeObjectRecord(records.last()), QByteArray(ObjectRecordSize, '\0'));
}

// m31's row carries its file's digest while m42's leaves md5 empty, so the writer must compute it
// from pictures/m42.jpg (Picture plus "2"). The catalogue goes to out/ and is read back through
// readImageCatalogue.
void TestDataSources::pictureCatalogueRoundTrip()
{
    writeFile(QStringLiteral("pictures/m31.jpg"), Picture);
    writeFile(QStringLiteral("pictures/m42.jpg"), Picture + "2");
    const QString csv = writeFile(
        QStringLiteral("pictures/catalogue.csv"),
        PictureHeader + "m31,M31 Andromeda Galaxy,Author,,,,,,Galaxies,Galaxy,Messier,And,CC BY 3.0,9.9479,"
            + md5Of(Picture) + "\nm42,M42 Orion Nebula,Author,,,,,,Nebulae,Nebula,Messier,Ori,CC0,2.5,\n");
    const QString pictures = QDir(m_dir->path()).filePath(QStringLiteral("pictures"));
    const QString out = QDir(m_dir->path()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    writePictureCatalogue(out, picturesFromCsv(csv, pictures), pictures);

    const QVector<imgdata> images = readImageCatalogue(out);
    QCOMPARE(images.size(), 2);
    QCOMPARE(images[0].ogg, QStringLiteral("M31 Andromeda Galaxy"));
    QCOMPARE(images[0].tag4, QStringLiteral("And"));
    QCOMPARE(images[0].secpix, 9.9479);
    QCOMPARE(images[1].md5, QString::fromLatin1(md5Of(Picture + "2"))); // computed where the CSV left it empty
    QVERIFY(images[0].presente);
    QVERIFY(images[1].presente);
}

// Every row must make picturesFromCsv throw a KorvaneError whose message contains the reason. rest
// supplies the columns after file; for the long name, rest.mid(7) drops ",Object" so the 37 x
// characters take its place.
void TestDataSources::pictureSourceErrors_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("reason");
    const QByteArray rest = ",Object,Author,,,,,,Galaxies,Galaxy,Messier,And,CC0,1.5,";
    QTest::newRow("digest disagrees") << "m31" + rest + md5Of("other") << "MD5";
    QTest::newRow("no picture") << "m99" + rest << "no picture";
    QTest::newRow("name with a separator") << "../m31" + rest << "path separator";
    QTest::newRow("object name too long") << QByteArray("m31,") + QByteArray(37, 'x') + rest.mid(7) << "longer than 36";
    QTest::newRow("no scale") << QByteArray("m31,Object,Author,,,,,,Galaxies,Galaxy,Messier,And,CC0,,") << "secpix";
}

void TestDataSources::pictureSourceErrors()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, reason);
    writeFile(QStringLiteral("pictures/m31.jpg"), Picture);
    // A copy beside pictures/ gives "../m31" a real file to reach, so that row's rejection rests
    // on the separator and not on a missing file.
    writeFile(QStringLiteral("m31.jpg"), Picture);
    const QString csv = writeFile(QStringLiteral("pictures/catalogue.csv"), PictureHeader + row + '\n');
    try {
        picturesFromCsv(csv, QDir(m_dir->path()).filePath(QStringLiteral("pictures")));
        QFAIL("the row was accepted");
    } catch (const KorvaneError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
}

QTEST_APPLESS_MAIN(TestDataSources)
#include "tst_datasources.moc"
