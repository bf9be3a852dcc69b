/*
 * Turns the picture catalogue CSV into imgdata records, copies the listed pictures with the
 * catalogue file, and builds the content of the sky file. picturesFromCsv checks each row's column
 * count, field byte limits, file name and secpix. It also computes the picture's MD5, which must
 * match the row's digest when one is given. writePictureCatalogue takes those records and copies
 * each picture from the source folder before writing the encoded records. pictureSkyFromCsv takes
 * the same records as the list of known pictures. It checks each sky row through
 * cataloguewcs::parse and against the picture's real size, then formats the entries in catalogue
 * order.
 */
#include "picturesource.h"

#include "cataloguewcs.h"
#include "csv.h"
#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>

#include <algorithm>

namespace {

// Columns of the catalogue CSV in file order; ColumnCount is their number.
enum Column { File, Object, Author, Camera, Optics, Mount, Exposure, Processing,
              Tag1, Tag2, Tag3, Tag4, Credits, Secpix, Md5, ColumnCount };

// The message always names catalogue.csv, whatever path was read.
QString fitted(const QString &text, int capacity, const QString &what)
{
    if (windows1252::encode(text).size() > capacity)
        throw KorvaneError(QStringLiteral("catalogue.csv: %1 \"%2\" is longer than %3 bytes")
                               .arg(what, text).arg(capacity));
    return text;
}

// The CSV's file names carry no extension; imagecatalogue::PictureExtension is appended here for
// both source and output folders.
QString pictureFile(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name + imagecatalogue::PictureExtension);
}

} // namespace

QVector<imgdata> picturesFromCsv(const QString &csvPath, const QString &pictureFolder)
{
    QVector<imgdata> records;
    for (const QStringList &row : csv::readRows(csvPath)) {
        if (row.size() != ColumnCount)
            throw KorvaneError(QStringLiteral("%1: a row has %2 fields, %3 expected: %4")
                                   .arg(csvPath).arg(row.size()).arg(int(ColumnCount)).arg(row.join(u',')));
        imgdata d;
        // Each number is the byte limit of that field, measured in Windows-1252.
        d.nomefile = fitted(row[File], 16, QStringLiteral("file"));
        // An empty answer from pictureNameProblem means the name is accepted; otherwise its text
        // goes into the error.
        const QString problem = pictureNameProblem(d.nomefile);
        if (!problem.isEmpty())
            throw KorvaneError(QStringLiteral("catalogue.csv: \"%1\": %2").arg(d.nomefile, problem));
        d.ogg = fitted(row[Object], 36, QStringLiteral("object"));
        d.author = fitted(row[Author], 24, QStringLiteral("author"));
        d.cam = fitted(row[Camera], 36, QStringLiteral("camera"));
        d.obi = fitted(row[Optics], 36, QStringLiteral("optics"));
        d.mont = fitted(row[Mount], 36, QStringLiteral("mount"));
        d.esp = fitted(row[Exposure], 18, QStringLiteral("exposure"));
        d.Elabo = fitted(row[Processing], 18, QStringLiteral("processing"));
        d.tag1 = fitted(row[Tag1], 12, QStringLiteral("tag1"));
        d.tag2 = fitted(row[Tag2], 12, QStringLiteral("tag2"));
        d.tag3 = fitted(row[Tag3], 12, QStringLiteral("tag3"));
        d.tag4 = fitted(row[Tag4], 12, QStringLiteral("tag4"));
        d.altro = fitted(row[Credits], 36, QStringLiteral("credits"));
        bool ok = false;
        // A zero or negative scale is rejected as well as text that does not parse.
        d.secpix = row[Secpix].toDouble(&ok); // the sources write a point
        if (!ok || d.secpix <= 0)
            throw KorvaneError(QStringLiteral("catalogue.csv: \"%1\" has no valid secpix: '%2'")
                                   .arg(d.nomefile, row[Secpix]));

        const QString picture = pictureFile(pictureFolder, d.nomefile);
        d.md5 = FileMd5Hex(picture);
        // The code takes NoFileDigest as the sign that the picture could not be read.
        if (d.md5 == QLatin1String(imagecatalogue::NoFileDigest))
            throw KorvaneError(QStringLiteral("catalogue.csv: no picture \"%1\"").arg(picture));
        // An empty MD5 column skips the comparison; otherwise the text must equal the computed hex
        // digest exactly, case included.
        if (!row[Md5].isEmpty() && row[Md5] != d.md5)
            throw KorvaneError(QStringLiteral("catalogue.csv: \"%1\" gives MD5 %2, the picture has %3")
                                   .arg(d.nomefile, row[Md5], d.md5));
        d.presente = true;
        records.append(d);
    }
    return records;
}

void writePictureCatalogue(const QString &folder, const QVector<imgdata> &records, const QString &pictureFolder)
{
    QByteArray content;
    content.reserve(qsizetype(records.size()) * ImgdataSize);
    // Pictures are copied byte for byte with no re-encoding; the catalogue file is written last,
    // so an error on any picture throws before it is written.
    for (const imgdata &record : records) {
        content += encodeImgdata(record);
        const QString source = pictureFile(pictureFolder, record.nomefile);
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(source, file.errorString()));
        writeFileAtomically(pictureFile(folder, record.nomefile), file.readAll());
    }
    writeFileAtomically(QDir(folder).filePath(imagecatalogue::FileName), content);
}

QByteArray pictureSkyFromCsv(const QString &csvPath, const QVector<imgdata> &catalogue, const QString &pictureFolder)
{
    QStringList header;
    const QList<QStringList> rows = csv::readRows(csvPath, &header);
    // Only the first Used columns go to cataloguewcs::parse; further columns are allowed but each
    // row must still have as many fields as the header.
    constexpr int Used = 11;
    if (header.size() < Used)
        throw KorvaneError(QStringLiteral("%1: the header has %2 columns, at least %3 expected")
                               .arg(csvPath).arg(header.size()).arg(Used));
    QHash<QString, cataloguewcs::PictureSky> entries;
    for (const QStringList &row : rows) {
        if (row.size() != header.size())
            throw KorvaneError(QStringLiteral("%1: a row has %2 fields, %3 expected: %4")
                                   .arg(csvPath).arg(row.size()).arg(header.size()).arg(row.join(u',')));
        const QString name = row[0];
        // Every sky row must name a picture from the catalogue; the search is linear for each row.
        const bool listed = std::any_of(catalogue.cbegin(), catalogue.cend(),
                                        [&name](const imgdata &d) { return d.nomefile == name; });
        if (!listed)
            throw KorvaneError(QStringLiteral("%1: \"%2\" is no catalogue picture").arg(csvPath, name));
        const QByteArray line = row.mid(0, Used).join(u',').toLatin1();
        // parse returns entries keyed by picture name, so a missing key means it rejected the row.
        const auto parsed = cataloguewcs::parse(line);
        if (!parsed.contains(name))
            throw KorvaneError(QStringLiteral("%1: the row of \"%2\" is not valid: %3").arg(csvPath, name, row.join(u',')));
        const cataloguewcs::PictureSky sky = parsed.value(name);
        // QImageReader reads only the size; an unreadable file gives an invalid QSize, which never
        // matches and so raises.
        const QSize size = QImageReader(pictureFile(pictureFolder, name)).size();
        if (size != QSize(sky.width, sky.height))
            throw KorvaneError(QStringLiteral("%1: \"%2\" is %3 x %4 pixels, the picture %5 x %6")
                                   .arg(csvPath, name)
                                   .arg(sky.width).arg(sky.height).arg(size.width()).arg(size.height()));
        // A later row with the same name replaces the earlier entry.
        entries.insert(name, sky);
    }
    // The output follows the catalogue's order, not the sky file's.
    QStringList order;
    for (const imgdata &d : catalogue)
        order.append(d.nomefile);
    return cataloguewcs::format(entries, order);
}
