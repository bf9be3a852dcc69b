/*
 * Reads the image catalogue as a run of fixed-size records and decodes each into imgdata by fixed
 * offsets. encodeImgdata rebuilds a record from the original bytes each imgdata keeps, so bytes
 * outside the named fields are written back as they were. On reading, each record's presente is
 * replaced by a check that its picture file exists in the folder with the recorded MD5. A digest
 * index file avoids hashing pictures again. Also checks picture names, lists object names by tag,
 * finds a record by object name and builds the info lines.
 */
#include "imagecatalogue.h"

#include "korvaneerror.h"
#include "littleendiandouble.h"
#include "filedigest.h"
#include "picturedigests.h"
#include "shortstring.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Field offsets and capacities of the 440-byte record.
struct TextField
{
    int offset;
    int capacity;
};
// Offset and capacity are in bytes, and each field is handed to shortstring as it stands. Nomefile
// ends at 16 while Ogg starts at 17, and the one-byte gaps between fields are kept only through
// imgdata::bytes.
constexpr TextField Nomefile{0, 16}, Ogg{17, 36}, Author{54, 24}, Cam{79, 36}, Obi{116, 36},
    Mont{153, 36}, Esp{190, 18}, Elabo{209, 18}, Tag1{228, 12}, Tag2{241, 12}, Tag3{254, 12},
    Tag4{267, 12}, Altro{280, 36}, Md5{404, 32};
constexpr int RiservaOffset = 317, RiservaSize = 75;
constexpr int SecpixOffset = 392;
constexpr int PixOffset = 400;
constexpr int PresenteOffset = 437;
// The filler runs over bytes 438 and 439, which closes the 440-byte record. Secpix takes the 8
// bytes from 392, Pix the 4 bytes from 400, and Md5 the 32 bytes from 404.
constexpr int FillerOffset = 438, FillerSize = 2;

QString readText(const char *record, TextField field)
{
    return shortstring::read(record + field.offset, field.capacity);
}

void writeText(char *record, TextField field, const QString &text)
{
    shortstring::write(record + field.offset, field.capacity, text);
}

// Copies `bytes` into the record, padded with zeros or cut to `size`.
void writeBytes(char *at, int size, const QByteArray &bytes)
{
    // A 10-byte riserva is copied, and then 65 zero bytes follow. Anything beyond `size` is cut
    // off.
    const int n = std::min<int>(size, bytes.size());
    std::memcpy(at, bytes.constData(), n);
    std::memset(at + n, 0, size - n);
}

bool isPresent(const QString &folder, const imgdata &record, PictureDigests &digests)
{
    // A refused name ends the test before any path is built, so a name holding a separator or ".."
    // never reaches the file system.
    if (!pictureNameProblem(record.nomefile).isEmpty())
        return false;
    const QString picture = QDir(folder).filePath(record.nomefile + imagecatalogue::PictureExtension);
    // The record's md5 text is compared with the digest of the file as it is now, so a picture
    // changed since it was catalogued does not count as present.
    return digests.digest(picture) == record.md5;
}

} // namespace

// `r` must point to at least ImgdataSize bytes. The raw bytes are kept so that encodeImgdata can
// preserve what is not decoded.
imgdata decodeImgdata(const char *r)
{
    imgdata d;
    d.bytes = QByteArray(r, ImgdataSize);
    d.nomefile = readText(r, Nomefile);
    d.ogg = readText(r, Ogg);
    d.author = readText(r, Author);
    d.cam = readText(r, Cam);
    d.obi = readText(r, Obi);
    d.mont = readText(r, Mont);
    d.esp = readText(r, Esp);
    d.Elabo = readText(r, Elabo);
    d.tag1 = readText(r, Tag1);
    d.tag2 = readText(r, Tag2);
    d.tag3 = readText(r, Tag3);
    d.tag4 = readText(r, Tag4);
    d.altro = readText(r, Altro);
    d.riserva = QByteArray(r + RiservaOffset, RiservaSize);
    d.secpix = readLittleEndianDouble(r + SecpixOffset);
    d.pix = qFromLittleEndian<qint32>(r + PixOffset);
    d.md5 = readText(r, Md5);
    // Any non-zero byte reads as present.
    d.presente = r[PresenteOffset] != 0;
    d.filler = QByteArray(r + FillerOffset, FillerSize);
    return d;
}

QByteArray encodeImgdata(const imgdata &d)
{
    // Starting from the record's own bytes keeps the gaps between fields. A record of another size
    // starts from zeros.
    QByteArray record = d.bytes.size() == ImgdataSize ? d.bytes : QByteArray(ImgdataSize, '\0');
    char *r = record.data();
    writeText(r, Nomefile, d.nomefile);
    writeText(r, Ogg, d.ogg);
    writeText(r, Author, d.author);
    writeText(r, Cam, d.cam);
    writeText(r, Obi, d.obi);
    writeText(r, Mont, d.mont);
    writeText(r, Esp, d.esp);
    writeText(r, Elabo, d.Elabo);
    writeText(r, Tag1, d.tag1);
    writeText(r, Tag2, d.tag2);
    writeText(r, Tag3, d.tag3);
    writeText(r, Tag4, d.tag4);
    writeText(r, Altro, d.altro);
    writeBytes(r + RiservaOffset, RiservaSize, d.riserva);
    writeLittleEndianDouble(r + SecpixOffset, d.secpix);
    qToLittleEndian(d.pix, r + PixOffset);
    writeText(r, Md5, d.md5);
    // A stored byte other than 0 and 1 still reads as true; keep it then.
    if ((r[PresenteOffset] != 0) != d.presente)
        r[PresenteOffset] = d.presente ? 1 : 0;
    writeBytes(r + FillerOffset, FillerSize, d.filler);
    return record;
}

QVector<imgdata> readImageCatalogue(const QString &folder)
{
    const QString path = QDir(folder).filePath(imagecatalogue::FileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    file.close();

    QVector<imgdata> records;
    // Integer division drops a trailing partial record. For example, 1000 bytes give 2 records,
    // and 120 bytes are ignored.
    const qsizetype count = content.size() / ImgdataSize;
    records.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        records.append(decodeImgdata(content.constData() + i * ImgdataSize));
    // The digests of pictures unchanged since an earlier start come from the
    // index; only new or changed pictures are read.
    const QString indexPath = QDir(folder).filePath(imagecatalogue::DigestIndexFileName);
    PictureDigests digests = PictureDigests::read(indexPath);
    for (imgdata &record : records)
        record.presente = isPresent(folder, record, digests);
    digests.writeIfChanged(indexPath);
    return records;
}

QString FileMd5Hex(const QString &path)
{
    // When fileMd5 gives no digest, the NoFileDigest text is used instead.
    return fileMd5(path).value_or(QString::fromLatin1(imagecatalogue::NoFileDigest));
}

QString pictureNameProblem(const QString &nomefile)
{
    // The checks run in this order, and the first problem found is the one returned. An empty
    // result means the name is acceptable.
    if (nomefile.isEmpty())
        return QStringLiteral("the picture name is empty");
    if (nomefile.contains(u'/') || nomefile.contains(u'\\'))
        return QStringLiteral("the picture name holds a path separator");
    if (nomefile.contains(QLatin1String("..")))
        return QStringLiteral("the picture name holds \"..\"");
    for (const QChar c : nomefile) {
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the picture name holds a control character");
    }
    // Characters that a file system refuses or that would change the meaning
    // of the download address, which is built without escaping.
    static const QString reserved = QStringLiteral(":*?\"<>|#%");
    for (const QChar c : nomefile) {
        if (reserved.contains(c))
            return QStringLiteral("the picture name holds the character %1").arg(c);
    }
    if (nomefile.trimmed() != nomefile)
        return QStringLiteral("the picture name begins or ends with a blank");
    // The placeholder is the program's own picture, not the catalogue's: a
    // download under its name would replace it.
    if (nomefile.compare(QLatin1String("fov"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("the picture name is that of the program's own placeholder");
    return {};
}

QStringList imageListEntries(const QVector<imgdata> &images, const QString &filter)
{
    // "*" lists every record and an empty filter lists none. Any other filter is a case-sensitive
    // substring of the four tags joined together, so tag1 "ab" and tag2 "cd" also match "bc".
    const bool all = filter == QLatin1String("*");
    QStringList entries;
    for (const imgdata &record : images) {
        const QString tags = record.tag1 + record.tag2 + record.tag3 + record.tag4;
        if (all || (!filter.isEmpty() && tags.contains(filter, Qt::CaseSensitive)))
            entries.append(record.ogg);
    }
    return entries;
}

int FindCatalogueImage(const QVector<imgdata> &images, const QString &name)
{
    // The search runs from the end, so when several records share an object name, the last one
    // wins.
    for (int i = int(images.size()) - 1; i >= 0; --i) {
        if (images[i].ogg == name)
            return i;
    }
    return -1;
}

InfoLines catalogueInfoLines(const imgdata &record)
{
    // The parts within a line are joined with CRLF.
    const QString br = QStringLiteral("\r\n");
    InfoLines lines;
    lines.author = record.author;
    lines.object = record.ogg;
    lines.equipment = record.cam + br + record.obi + br + record.mont;
    lines.exposure = record.esp + br + record.Elabo;
    lines.credits = record.altro;
    return lines;
}
