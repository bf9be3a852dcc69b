/*
 * Tests the fixed-size binary image catalogue and the picture digest index kept beside it. Records
 * are 440-byte blocks that encodeImgdata and decodeImgdata turn into imgdata and back, and
 * readImageCatalogue reads images.lst from a folder, decoding whole blocks and setting presence by
 * comparing each picture file's MD5 with the record's digest. PictureDigests caches those digests
 * in an index file, reused only while the file and the index are both unchanged and sound. Other
 * tests check picture-name screening, listing and lookup by object, and the info lines. init gives
 * every test a fresh temporary folder, and the helpers write the catalogue and pictures into it.
 */
#include "imagecatalogue.h"
#include "korvaneerror.h"
#include "picturedigests.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

class TestImageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void recordLayoutAndRoundTrip();
    void newRecordFieldOffsets();
    void recordCountFromFileSize_data();
    void recordCountFromFileSize();
    void missingOrUnreadableCatalogueThrows();
    void presenceTest_data();
    void presenceTest();
    void unsafePictureNames_data();
    void unsafePictureNames();
    void fileMd5Hex();
    void digestIndex_data();
    void digestIndex();
    void freshPictureIsNotRemembered();
    void catalogueKeepsItsIndex();
    void listEntries_data();
    void listEntries();
    void findCatalogueImageTakesLastMatch();
    void infoLinesKeepEmptyLines();

private:
    // Builds a path inside the current test's temporary folder; the catalogue, pictures and digest
    // index all go there because readImageCatalogue is given that folder.
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes);
    void writeCatalogue(const QVector<imgdata> &records);

    // Replaced before every test by init, so the earlier folder and everything in it are removed
    // when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Bytes written as every picture's content here; entry() stores their MD5, so a picture file
// holding them matches its record and a file with one byte changed does not.
const QByteArray PictureBytes = QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG, but the digest does not care");

QString md5Of(const QByteArray &bytes)
{
    // Upper-case hex, the form the catalogue stores and FileMd5Hex returns; presenceTest shows a
    // lower-case stored digest does not match.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Tags past the list's end come out empty from QStringList::value, so entry("m45", "M45",
// {"Clusters"}) fills only tag1.
imgdata entry(const QString &nomefile, const QString &ogg, const QStringList &tags = {})
{
    imgdata d;
    d.nomefile = nomefile;
    d.ogg = ogg;
    d.tag1 = tags.value(0);
    d.tag2 = tags.value(1);
    d.tag3 = tags.value(2);
    d.tag4 = tags.value(3);
    d.md5 = md5Of(PictureBytes);
    return d;
}

// A short string of `capacity` bytes at `offset`: length byte, text, then
// the pattern bytes left in place.
void putShortString(QByteArray &record, int offset, const QByteArray &text)
{
    // The length goes in one byte with no check against the field's capacity, so callers keep each
    // text within it; "m31" at 0 writes 3 and three letters and leaves bytes 4 to 16 as they were.
    record[offset] = char(text.size());
    std::memcpy(record.data() + offset + 1, text.constData(), text.size());
}

} // namespace

// QtTest calls this before each test function and each data row, so every run starts in an empty
// folder; a folder that cannot be made fails the test here.
void TestImageCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestImageCatalogue::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    // A failed check only returns from this helper, so the calling test goes on and then fails on
    // its own comparisons.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestImageCatalogue::writeCatalogue(const QVector<imgdata> &records)
{
    QByteArray content;
    for (const imgdata &record : records)
        content += encodeImgdata(record);
    // readImageCatalogue looks for this name in the folder it is given; no records leaves an empty
    // file, which reads as zero records.
    writeFile(QStringLiteral("images.lst"), content);
}

void TestImageCatalogue::recordLayoutAndRoundTrip()
{
    // Every byte set, so a field read from the wrong offset or the slack
    // after a text lost on the way back shows.
    QByteArray raw(ImgdataSize, '\0');
    // Letters A to W cycling make every byte nonzero and tied to its position, so a field read one
    // byte off or a lost slack byte changes a comparison.
    for (int i = 0; i < ImgdataSize; ++i)
        raw[i] = char(0x41 + i % 23);
    // Field starts follow from the capacities: nomefile 17 bytes at 0, ogg 37 at 17, author 25 at
    // 54, cam, obi and mont 37 each from 79, esp and Elabo 19 each from 190, four 13-byte tags
    // from 228, altro 37 at 280, riserva 75 at 317, secpix at 392, pix at 400, md5 33 at 404, the
    // presence byte at 437 and filler up to 440.
    putShortString(raw, 0, "m31");
    putShortString(raw, 17, "M31 Andromeda Galaxy");
    putShortString(raw, 54, "LEE ang HG731GZ");
    putShortString(raw, 79, "Camera");
    putShortString(raw, 116, "Optics");
    putShortString(raw, 153, "Mount");
    putShortString(raw, 190, "20x300s");
    putShortString(raw, 209, "PixInsight");
    putShortString(raw, 228, "Galaxies");
    putShortString(raw, 241, "Galaxy");
    putShortString(raw, 254, "Messier");
    putShortString(raw, 267, "And");
    putShortString(raw, 280, "Caf\xE9 credits"); // Windows-1252
    const double secpix = 9.9479;
    // The numbers are copied raw in host byte order; newRecordFieldOffsets pins pix as
    // little-endian.
    std::memcpy(raw.data() + 392, &secpix, 8);
    const qint32 pix = -7;
    std::memcpy(raw.data() + 400, &pix, 4);
    putShortString(raw, 404, "420C2835FFD8BD31744E2665F35464CF");
    raw[437] = 2; // neither 0 nor 1

    const imgdata d = decodeImgdata(raw.constData());
    QCOMPARE(d.nomefile, QStringLiteral("m31"));
    QCOMPARE(d.ogg, QStringLiteral("M31 Andromeda Galaxy"));
    QCOMPARE(d.author, QStringLiteral("LEE ang HG731GZ"));
    QCOMPARE(d.cam, QStringLiteral("Camera"));
    QCOMPARE(d.obi, QStringLiteral("Optics"));
    QCOMPARE(d.mont, QStringLiteral("Mount"));
    QCOMPARE(d.esp, QStringLiteral("20x300s"));
    QCOMPARE(d.Elabo, QStringLiteral("PixInsight"));
    QCOMPARE(QStringList({d.tag1, d.tag2, d.tag3, d.tag4}), QStringList({"Galaxies", "Galaxy", "Messier", "And"}));
    QCOMPARE(d.altro, QString::fromUtf8("Café credits"));
    // riserva and filler come back as the raw pattern bytes at 317 and 438, not read as text.
    QCOMPARE(d.riserva, raw.mid(317, 75));
    QCOMPARE(d.secpix, secpix);
    QCOMPARE(d.pix, pix);
    QCOMPARE(d.md5, QStringLiteral("420C2835FFD8BD31744E2665F35464CF"));
    // A stored 2 decodes as present, not only a stored 1.
    QVERIFY(d.presente);
    QCOMPARE(d.filler, raw.mid(438, 2));

    // Encoding the decoded record must give back all 440 bytes, so the pattern bytes after each
    // text, riserva and filler have to survive.
    QCOMPARE(encodeImgdata(d), raw);
}

void TestImageCatalogue::newRecordFieldOffsets()
{
    imgdata d = entry(QStringLiteral("m42"), QStringLiteral("M42 Orion Nebula"));
    // Forty characters go in; the field holds 36, so the length byte is 0x24 and only the first 36
    // are written.
    d.altro = QStringLiteral("0123456789012345678901234567890123456789"); // cut to 36
    d.secpix = 2.5;
    d.pix = 0x01020304;
    d.presente = true;
    d.riserva = QByteArray(75, 'r');
    d.filler = QByteArray("ff");
    const QByteArray r = encodeImgdata(d);
    QCOMPARE(r.size(), ImgdataSize);
    // Length bytes trace the texts: 3 for "m31", 0x10 (16) for the object and 0x20 (32) for the
    // hex digest.
    QCOMPARE(r.mid(0, 4), QByteArray("\x03m42"));
    QCOMPARE(r.mid(17, 17), QByteArray("\x10M42 Orion Nebula"));
    QCOMPARE(r.mid(280, 37), QByteArray("\x24") + d.altro.left(36).toLatin1());
    QCOMPARE(r.mid(317, 75), QByteArray(75, 'r'));
    double secpix;
    std::memcpy(&secpix, r.constData() + 392, 8);
    QCOMPARE(secpix, 2.5);
    // 0x01020304 comes out as 04 03 02 01: pix is stored little-endian.
    QCOMPARE(r.mid(400, 4), QByteArray("\x04\x03\x02\x01"));
    QCOMPARE(r.mid(404, 33), QByteArray("\x20") + d.md5.toLatin1());
    // presente true is written as byte 1, followed by the two filler bytes as given.
    QCOMPARE(r.mid(437, 3), QByteArray("\x01" "ff"));
}

void TestImageCatalogue::recordCountFromFileSize_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("records");
    // Only whole 440-byte blocks count: 439 bytes give none, and 881 give two with the last byte
    // ignored.
    QTest::newRow("empty file") << 0 << 0;
    QTest::newRow("less than one record") << 439 << 0;
    QTest::newRow("one record") << 440 << 1;
    QTest::newRow("two records and a stray byte") << 881 << 2;
}

void TestImageCatalogue::recordCountFromFileSize()
{
    QFETCH(int, bytes);
    QFETCH(int, records);
    QByteArray content;
    for (int i = 0; i < 3; ++i)
        content += encodeImgdata(entry(QStringLiteral("p%1").arg(i), QStringLiteral("Object %1").arg(i)));
    // Three records are encoded and the file is cut to the row's length.
    writeFile(QStringLiteral("images.lst"), content.left(bytes));
    const QVector<imgdata> images = readImageCatalogue(m_dir->path());
    QCOMPARE(images.size(), records);
    // The second record's object shows it was decoded from offset 440.
    if (records == 2)
        QCOMPARE(images[1].ogg, QStringLiteral("Object 1"));
}

void TestImageCatalogue::missingOrUnreadableCatalogueThrows()
{
    // The fresh folder has no images.lst, so the read must throw, and the message must name the
    // file.
    try {
        readImageCatalogue(m_dir->path());
        QFAIL("a missing images.lst was read");
    } catch (const KorvaneError &e) {
        QVERIFY2(e.message().contains(QLatin1String("images.lst")), qPrintable(e.message()));
    }
    // A folder in its place cannot be read as a file either.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("images.lst")));
    QVERIFY_THROWS_EXCEPTION(KorvaneError, readImageCatalogue(m_dir->path()));
}

void TestImageCatalogue::presenceTest_data()
{
    QTest::addColumn<QString>("storedMd5");
    QTest::addColumn<QByteArray>("picture"); // empty: no file
    QTest::addColumn<bool>("present");
    const QString digest = md5Of(PictureBytes);
    QByteArray oneByteOff = PictureBytes;
    // Flipping one bit keeps the size but changes the digest.
    oneByteOff[10] = char(oneByteOff[10] ^ 1);
    QTest::newRow("digest matches") << digest << PictureBytes << true;
    QTest::newRow("picture one byte off") << digest << oneByteOff << false;
    // Matching is exact and case-sensitive, so the lower-case form of the right digest is refused.
    QTest::newRow("lower-case digest") << digest.toLower() << PictureBytes << false;
    QTest::newRow("no picture") << digest << QByteArray() << false;
    // With neither a file nor a digest, the empty stored digest does not count as a match.
    QTest::newRow("no picture, empty digest") << QString() << QByteArray() << false;
}

void TestImageCatalogue::presenceTest()
{
    QFETCH(QString, storedMd5);
    QFETCH(QByteArray, picture);
    QFETCH(bool, present);
    imgdata d = entry(QStringLiteral("m31"), QStringLiteral("M31"));
    d.md5 = storedMd5;
    // Stored opposite to the expected result, so the test passes only if reading recomputes
    // presence from nomefile plus ".jpg" beside the catalogue.
    d.presente = !present; // the stored byte does not count
    writeCatalogue({d});
    if (!picture.isEmpty())
        writeFile(QStringLiteral("m31.jpg"), picture);
    QCOMPARE(readImageCatalogue(m_dir->path()).value(0).presente, present);
}

namespace {

// A digest no picture of these tests has.
const QString Planted = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// Sets the file's modification time to the nanosecond (QFileInfo keeps only
// milliseconds), so that a rewrite can keep size and time unchanged.
bool setModified(const QString &path, const timespec &modified)
{
    // UTIME_OMIT leaves the access time alone; the second entry sets the modification time with
    // its nanoseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

timespec modifiedOf(const QString &path)
{
    // Zeroed first, so a failed stat yields a modification time of zero.
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mtim;
}

} // namespace

void TestImageCatalogue::digestIndex_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("remembered"); // the planted digest is taken
    QTest::newRow("unchanged: not read again") << "none" << true;
    QTest::newRow("new bytes, same size and time") << "rewrite" << false;
    QTest::newRow("replaced, same size and time") << "replace" << false;
    QTest::newRow("removed") << "remove" << false;
    QTest::newRow("index of another kind") << "header" << false;
    QTest::newRow("index line short of a field") << "field" << false;
    QTest::newRow("index cut short") << "cut" << false;
    QTest::newRow("index lower-case digest") << "lowercase" << false;
    QTest::newRow("index larger than its cap") << "large" << false;
}

// The second start takes the remembered digest only for the file it was
// remembered for, unchanged, from an index that reads whole; otherwise it
// reads the picture and brings the index up to date.
void TestImageCatalogue::digestIndex()
{
    QFETCH(QString, change);
    QFETCH(bool, remembered);
    const QString picture = path(QStringLiteral("m31.jpg"));
    const QString index = path(QString::fromLatin1(imagecatalogue::DigestIndexFileName));
    writeFile(QStringLiteral("m31.jpg"), PictureBytes);
    // Read as if an hour later, when every file written here has settled.
    const qint64 later = (QDateTime::currentMSecsSinceEpoch() + 3600 * 1000) * 1'000'000;

    PictureDigests first = PictureDigests::read(index, later);
    // The first read computes the digest from the file and marks the index changed, so
    // writeIfChanged creates it.
    QCOMPARE(first.digest(picture), std::optional(md5Of(PictureBytes)));
    QVERIFY(first.changed());
    first.writeIfChanged(index);
    QVERIFY(QFile::exists(index));

    // The index says the picture's digest is another: taken only while the
    // index is sound and the file unchanged.
    QByteArray planted = first.content().replace(md5Of(PictureBytes).toLatin1(), Planted.toLatin1());
    QByteArray other = PictureBytes;
    other[5] = char(other[5] ^ 1);
    // Taken before any change so that rewrite and replace can restore the exact nanosecond time.
    const timespec modified = modifiedOf(picture);
    if (change == QLatin1String("rewrite")) {
        // Same length, one byte different, modification time restored: the index must still notice
        // though size and time match.
        writeFile(QStringLiteral("m31.jpg"), other);
        QVERIFY(setModified(picture, modified));
    } else if (change == QLatin1String("replace")) {
        // Written under another name and renamed over the picture, so the path now names a
        // different file with the old size and time.
        writeFile(QStringLiteral("new.jpg"), other);
        QVERIFY(setModified(path(QStringLiteral("new.jpg")), modified));
        QVERIFY(::rename(QFile::encodeName(path(QStringLiteral("new.jpg"))).constData(),
                         QFile::encodeName(picture).constData()) == 0);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(picture));
    } else if (change == QLatin1String("header")) {
        // Another number in the header line makes the whole index unreadable as this kind.
        planted.replace("Korvane picture digests 1", "Korvane picture digests 2");
    } else if (change == QLatin1String("field")) {
        // Dropping the tab before the digest leaves that line one field short.
        planted.replace("\t" + Planted.toLatin1(), Planted.toLatin1());
    } else if (change == QLatin1String("cut")) {
        // Losing the final byte leaves the index incomplete.
        planted.chop(1);
    } else if (change == QLatin1String("lowercase")) {
        // Lower-case hex is refused in the index as it is in the catalogue.
        planted.replace(Planted.toLatin1(), Planted.toLower().toLatin1());
    } else if (change == QLatin1String("large")) {
        // Adding MaxIndexBytes more bytes puts the file over the cap whatever its first size.
        planted += QByteArray(PictureDigests::MaxIndexBytes, '\n');
    }
    writeFile(QString::fromLatin1(imagecatalogue::DigestIndexFileName), planted);
    QCOMPARE(QFileInfo(picture).exists(), change != QLatin1String("remove"));

    PictureDigests second = PictureDigests::read(index, later);
    // Only an untouched file in a sound index yields Planted; a removed picture has no digest, a
    // changed file gives the new bytes' digest, and a spoiled index gives the real digest read
    // again from the file.
    const std::optional<QString> expected = remembered                         ? Planted
                             : change == QLatin1String("remove") ? std::optional<QString>()
                             : change == QLatin1String("rewrite") || change == QLatin1String("replace")
                                 ? md5Of(other)
                                 : md5Of(PictureBytes);
    QCOMPARE(second.digest(picture), expected);
    // Reading the file marks the index changed; taking the remembered value does not.
    QCOMPARE(second.changed(), !remembered);

    // Brought up to date: the next start takes what this one computed.
    second.writeIfChanged(index);
    // The third read finds the second one's result remembered, so there is nothing left to write.
    PictureDigests third = PictureDigests::read(index, later);
    QCOMPARE(third.digest(picture), expected);
    QVERIFY(!third.changed());
}

// A picture written less than a second before it is read could change again
// within the same time stamp: its digest is not remembered.
void TestImageCatalogue::freshPictureIsNotRemembered()
{
    const QString index = path(QString::fromLatin1(imagecatalogue::DigestIndexFileName));
    writeFile(QStringLiteral("m31.jpg"), PictureBytes);
    // Read with the default reading time, moments after the picture was written, so its digest is
    // computed but not kept and the index holds only its header line.
    PictureDigests digests = PictureDigests::read(index);
    QCOMPARE(digests.digest(path(QStringLiteral("m31.jpg"))), std::optional(md5Of(PictureBytes)));
    QVERIFY(!digests.changed());
    QCOMPARE(digests.content(), QByteArray("Korvane picture digests 1\n"));
}

// Reading the catalogue keeps the index beside it: the present pictures'
// digests, none of a record's stored digest, and no entry for a picture
// no longer asked for.
void TestImageCatalogue::catalogueKeepsItsIndex()
{
    imgdata m31 = entry(QStringLiteral("m31"), QStringLiteral("M31"));
    imgdata m42 = entry(QStringLiteral("m42"), QStringLiteral("M42"));
    // Planted never matches PictureBytes, so m42 is absent though its file exists.
    m42.md5 = Planted; // its picture does not match
    writeCatalogue({m31, m42});
    writeFile(QStringLiteral("m31.jpg"), PictureBytes);
    writeFile(QStringLiteral("m42.jpg"), PictureBytes);
    const QString index = path(QString::fromLatin1(imagecatalogue::DigestIndexFileName));
    // An index that remembers a picture gone since, as an earlier start made it.
    PictureDigests earlier = PictureDigests::read(index, (QDateTime::currentMSecsSinceEpoch() + 3600 * 1000) * 1'000'000);
    earlier.digest(path(QStringLiteral("m31.jpg")));
    writeFile(QStringLiteral("gone.jpg"), PictureBytes);
    earlier.digest(path(QStringLiteral("gone.jpg")));
    earlier.writeIfChanged(index);
    // gone.jpg is now in the index but neither asked for nor on disk.
    QVERIFY(QFile::remove(path(QStringLiteral("gone.jpg"))));

    // Reading the catalogue also rewrites the digest index beside images.lst.
    const QVector<imgdata> images = readImageCatalogue(m_dir->path());
    QCOMPARE(images.size(), 2);
    QVERIFY(images[0].presente);
    QVERIFY(!images[1].presente);
    QFile written(index);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY2(content.contains("m31.jpg\t"), content.constData());
    QVERIFY2(!content.contains("gone.jpg"), content.constData());
    // A record's stored digest is compared against but never written as an index entry.
    QVERIFY2(!content.contains(Planted.toLatin1()), content.constData());
}

void TestImageCatalogue::unsafePictureNames_data()
{
    QTest::addColumn<QString>("nomefile");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "m31" << true;
    QTest::newRow("blank and dash inside") << "ngc 224-b" << true;
    QTest::newRow("single dot") << "m31.v2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent folder") << "../m31" << false;
    QTest::newRow("absolute path") << "/tmp/m31" << false;
    QTest::newRow("sub-folder") << "sub/m31" << false;
    QTest::newRow("backslash") << "..\\m31" << false;
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("two dots inside") << "m..31" << false;
    QTest::newRow("line feed") << "m31\n" << false;
    QTest::newRow("control byte") << QString::fromLatin1("m\x01" "31") << false;
    QTest::newRow("C1 control") << QString(QChar(0x81)) + "m31" << false;
    QTest::newRow("query in the address") << "m31?x=" << false;
    QTest::newRow("fragment in the address") << "m31#" << false;
    QTest::newRow("drive letter") << "C:m31" << false;
    QTest::newRow("leading blank") << " m31" << false;
    // "fov" is refused in any case, but a longer name starting with it is accepted.
    QTest::newRow("the placeholder's name") << "fov" << false;
    QTest::newRow("the placeholder's name in capitals") << "FOV" << false;
    QTest::newRow("starting like the placeholder") << "fov2" << true;
}

void TestImageCatalogue::unsafePictureNames()
{
    QFETCH(QString, nomefile);
    QFETCH(bool, accepted);
    // pictureNameProblem returns an empty string for an accepted name and a description otherwise.
    QCOMPARE(pictureNameProblem(nomefile).isEmpty(), accepted);

    // The catalogue lives one folder down, so "../m31" would reach a file that
    // does exist and matches the digest; a refused name must not be present
    // however its file stands.
    const QString folder = path(QStringLiteral("catalogue"));
    // "sub" exists so "sub/m31.jpg" can be written, and "../m31.jpg" lands in the temporary folder
    // itself.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    const QString picture = QDir(folder).filePath(nomefile + QStringLiteral(".jpg"));
    // Absolute names are not written, so nothing goes outside the temporary folder; a name that
    // cannot be opened as a file is skipped as well.
    if (!QDir::isAbsolutePath(nomefile)) {
        QFile file(picture);
        if (file.open(QIODevice::WriteOnly))
            file.write(PictureBytes);
    }
    QFile catalogue(QDir(folder).filePath(QStringLiteral("images.lst")));
    QVERIFY(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(encodeImgdata(entry(nomefile, QStringLiteral("Object"))));
    catalogue.close();
    const QVector<imgdata> images = readImageCatalogue(folder);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].nomefile, nomefile);
    // Presence follows the name check: an accepted name's file holds PictureBytes and matches,
    // while a refused one is absent even where "../m31.jpg" exists with the right digest.
    QCOMPARE(images[0].presente, accepted);
}

void TestImageCatalogue::fileMd5Hex()
{
    writeFile(QStringLiteral("abc.jpg"), "abc");
    // The standard MD5 values of "abc" and of empty input, in upper-case hex.
    QCOMPARE(FileMd5Hex(path(QStringLiteral("abc.jpg"))), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    writeFile(QStringLiteral("empty.jpg"), "");
    QCOMPARE(FileMd5Hex(path(QStringLiteral("empty.jpg"))), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // A missing file and a folder both give this marker string instead of a digest.
    QCOMPARE(FileMd5Hex(path(QStringLiteral("missing.jpg"))), QStringLiteral("NONESISTE"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.jpg")));
    QCOMPARE(FileMd5Hex(path(QStringLiteral("folder.jpg"))), QStringLiteral("NONESISTE"));
}

void TestImageCatalogue::listEntries_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("star lists all, duplicates in file order")
        << "*" << QStringList({"M31", "M42", "M31", "M45"});
    QTest::newRow("tag") << "Galaxies" << QStringList({"M31", "M31"});
    QTest::newRow("case-sensitive") << "galaxies" << QStringList();
    QTest::newRow("across joined tags") << "NebulaeOrion" << QStringList({"M42"});
    QTest::newRow("empty filter matches nothing") << "" << QStringList();
    QTest::newRow("star inside a text is a plain character") << "*M" << QStringList();
}

void TestImageCatalogue::listEntries()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, entries);
    const QVector<imgdata> images = {
        entry("m31", "M31", {"Galaxies", "Galaxy"}),
        entry("m42", "M42", {"Nebulae", "Orion"}),
        entry("m31b", "M31", {"Galaxies"}),
        entry("m45", "M45", {"Clusters"}),
    };
    // Returns ogg of each matching record in file order; "*" alone lists all, while an empty
    // filter or "*" with other text lists none, and a tag filter is found case-sensitively within
    // the tags joined without separator, so "NebulaeOrion" finds M42.
    QCOMPARE(imageListEntries(images, filter), entries);
}

void TestImageCatalogue::findCatalogueImageTakesLastMatch()
{
    const QVector<imgdata> images = {entry("a", "M31"), entry("b", "M42"), entry("c", "M31")};
    // The last record whose ogg is exactly equal wins: "M31" is at 0 and 2, so 2; no match,
    // another case or an empty list give -1.
    QCOMPARE(FindCatalogueImage(images, QStringLiteral("M31")), 2);
    QCOMPARE(FindCatalogueImage(images, QStringLiteral("M42")), 1);
    QCOMPARE(FindCatalogueImage(images, QStringLiteral("m31")), -1);
    QCOMPARE(FindCatalogueImage({}, QStringLiteral("M31")), -1);
}

void TestImageCatalogue::infoLinesKeepEmptyLines()
{
    imgdata d = entry("m31", "M31 Andromeda Galaxy");
    d.author = QStringLiteral("Author");
    d.obi = QStringLiteral("Refractor 80 mm");
    d.Elabo = QStringLiteral("Stacked");
    d.altro = QStringLiteral("CC BY 3.0");
    // Empty fields keep their lines: equipment joins cam, obi and mont with CRLF, so the empty cam
    // and mont leave "\r\n" before and after obi, and exposure joins the empty esp with Elabo as
    // "\r\nStacked".
    const InfoLines lines = catalogueInfoLines(d);
    QCOMPARE(lines.author, QStringLiteral("Author"));
    QCOMPARE(lines.object, QStringLiteral("M31 Andromeda Galaxy"));
    QCOMPARE(lines.equipment, QStringLiteral("\r\nRefractor 80 mm\r\n"));
    QCOMPARE(lines.exposure, QStringLiteral("\r\nStacked"));
    QCOMPARE(lines.credits, QStringLiteral("CC BY 3.0"));
}

// Runs the tests without creating an application object, as none of them needs one.
QTEST_APPLESS_MAIN(TestImageCatalogue)
#include "tst_imagecatalogue.moc"
