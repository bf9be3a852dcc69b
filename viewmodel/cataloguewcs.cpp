/*
 * Reads, checks and writes images.wcs. parse cuts the bytes into lines and comma fields and keeps
 * a line only when its name, both sides, the reference values and the CD matrix all pass. format
 * writes entries back in a given name order, with numbers that read back exactly, so parse returns
 * the same values. read loads the file from a folder under a size cap and hands the bytes to
 * parse.
 */
#include "cataloguewcs.h"

#include "imagecatalogue.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace cataloguewcs {

namespace {

constexpr int FieldCount = 11;
const char Header[] = "file,width,height,crval1,crval2,crpix1,crpix2,cd1_1,cd1_2,cd2_1,cd2_2";

bool plain(const QByteArray &text)
{
    // QByteArray's readers would pass over blanks around a number.
    for (char c : text) {
        // Blanks, control characters and bytes outside printable ASCII reject the field, whether
        // char is signed or not.
        if (c <= ' ' || c > '~')
            return false;
    }
    // An empty field is no number.
    return !text.isEmpty();
}

bool readNumber(const QByteArray &text, double &value)
{
    // QByteArray::toDouble reads with a point whatever the locale.
    if (!plain(text))
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    // isfinite keeps infinities and NaN out of the matrix arithmetic further on.
    return ok && std::isfinite(value);
}

bool readSide(const QByteArray &text, int &value)
{
    if (!plain(text))
        return false;
    bool ok = false;
    value = text.toInt(&ok);
    // A side of 0, or of 100001, leaves the line out.
    return ok && value >= 1 && value <= MaxPictureSide;
}

QByteArray number(double value)
{
    // The shortest text that reads back as the same double.
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QHash<QString, PictureSky> parse(const QByteArray &bytes)
{
    QHash<QString, PictureSky> entries;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> fields = line.split(',');
        // A comma too many or too few changes the count and drops the line.
        if (fields.size() != FieldCount)
            continue;
        // Names are ASCII; any other byte makes a name no picture has.
        bool ascii = true;
        for (char c : fields[0])
            ascii = ascii && c > 32 && c < 127;
        if (!ascii || fields[0].isEmpty())
            continue;
        const QString name = QString::fromLatin1(fields[0]);
        if (!pictureNameProblem(name).isEmpty())
            continue;
        PictureSky sky;
        // The pointers let the loop below fill the eight doubles in file order, from fields 3 to
        // 10.
        double *const numbers[] = {&sky.crval1, &sky.crval2, &sky.crpix1, &sky.crpix2,
                                   &sky.cd1_1,  &sky.cd1_2,  &sky.cd2_1,  &sky.cd2_2};
        // The header line has eleven fields too, but "width" fails readSide, so it is never taken
        // as an entry.
        bool ok = readSide(fields[1], sky.width) && readSide(fields[2], sky.height);
        for (int i = 0; ok && i < 8; ++i)
            ok = readNumber(fields[3 + i], *numbers[i]);
        if (!ok || sky.crval1 < 0 || sky.crval1 > 360 || sky.crval2 < -90 || sky.crval2 > 90)
            continue;
        // With the example line's matrix (-9.6e-4, -8.2e-4; -8.2e-4, 9.6e-4): det = -9.216e-7 -
        // 6.724e-7 = -1.594e-6 and norm = 3.188e-6. |det| is far above 3.2e-15, so the line is
        // kept.
        const double det = sky.cd1_1 * sky.cd2_2 - sky.cd1_2 * sky.cd2_1;
        const double norm = sky.cd1_1 * sky.cd1_1 + sky.cd1_2 * sky.cd1_2 + sky.cd2_1 * sky.cd2_1 + sky.cd2_2 * sky.cd2_2;
        // The negated comparisons also reject NaN, and norm > 0 rejects an all-zero matrix.
        if (!std::isfinite(det) || !(std::fabs(det) > 1e-9 * norm) || !(norm > 0))
            continue;
        // QHash::insert overwrites an existing key, which is how a repeated name ends up with its
        // later line.
        entries.insert(name, sky);
    }
    return entries;
}

QByteArray format(const QHash<QString, PictureSky> &entries, const QStringList &names)
{
    // The header is written even when no entry follows.
    QByteArray text = QByteArray(Header) + '\n';
    for (const QString &name : names) {
        const auto found = entries.constFind(name);
        if (found == entries.cend())
            continue;
        const PictureSky &s = *found;
        // toLatin1 mirrors parse's fromLatin1, since accepted names are ASCII.
        text += name.toLatin1() + ',' + QByteArray::number(s.width) + ',' + QByteArray::number(s.height);
        for (double value : {s.crval1, s.crval2, s.crpix1, s.crpix2, s.cd1_1, s.cd1_2, s.cd2_1, s.cd2_2})
            text += ',' + number(value);
        text += '\n';
    }
    return text;
}

QHash<QString, PictureSky> read(const QString &folder)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(FileName)));
    // The size is checked before reading. Reading one byte past the cap then catches a file that
    // grew after the check.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (bytes.size() > MaxFileBytes)
        return {};
    return parse(bytes);
}

} // namespace cataloguewcs
