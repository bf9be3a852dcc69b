/*
 * Reads and writes sensor.lst as consecutive fixed-size records and orders them. read decodes each
 * whole record of sensore::Size bytes in place, and write encodes each record and hands the whole
 * buffer to writeFileAtomically. Records are ordered by the Windows-1252 bytes of their names, cut
 * to the field capacities, which are the bytes the file stores: manufacturer first, then model.
 * compareEncoded compares one pair without building those bytes. sortSensors instead encodes each
 * name once and then sorts on the byte keys.
 */
#include "sensorfile.h"

#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // The bytes are compared unsigned, so a byte of 0x80 or above sorts after every ASCII
        // byte.
        const int difference = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (difference != 0)
            return difference;
    }
    // On a common prefix the shorter key comes first, so "AB" before "ABC" gives -1.
    return static_cast<int>(a.size() - b.size());
}

} // namespace

namespace sensorfile {

QVector<sensore> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QVector<sensore> records;
    // Reserves one slot per whole record: a 1240-byte file reserves 2.
    records.reserve(file.size() / sensore::Size);
    char buffer[sensore::Size];
    for (;;) {
        // At the end of the file read returns fewer bytes; a trailing partial record, or 0 bytes,
        // ends the loop without decoding.
        const qint64 n = file.read(buffer, sensore::Size);
        if (n < 0)
            throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        if (n < sensore::Size)
            break;
        // emplaceBack makes a default record, which decodeInto then fills in place.
        sensorrecord::decodeInto(buffer, records.emplaceBack());
    }
    return records;
}

void write(const QString &path, const QVector<sensore> &records)
{
    QByteArray content;
    content.reserve(qsizetype(records.size()) * sensore::Size);
    for (const sensore &record : records)
        content += sensorrecord::encode(record);
    writeFileAtomically(path, content);
}

} // namespace sensorfile

namespace {

// The field's Windows-1252 bytes, as the file holds them.
QByteArray sortKey(const QString &text, int capacity)
{
    // The cut matches the stored field, which holds at most `capacity` bytes.
    return windows1252::encode(text).left(capacity);
}

// Compares two texts by their Windows-1252 bytes, cut to the capacity,
// without building the bytes.
int compareEncoded(const QString &a, const QString &b, int capacity)
{
    // ASCII code units are their own byte; any other unit is encoded on its own.
    const auto byteAt = [](const QString &text, qsizetype i) {
        const char16_t c = text[i].unicode();
        return c < 0x80 ? int(c) : int(static_cast<unsigned char>(windows1252::encode(text.mid(i, 1)).at(0)));
    };
    // Surrogate pairs are rare in these names; they take the general path.
    if (std::any_of(a.cbegin(), a.cend(), [](QChar c) { return c.isSurrogate(); })
        || std::any_of(b.cbegin(), b.cend(), [](QChar c) { return c.isSurrogate(); }))
        return compareBytes(sortKey(a, capacity), sortKey(b, capacity));
    // One byte per character: the capacity cuts as many characters.
    const qsizetype lengthA = std::min<qsizetype>(a.size(), capacity);
    // An 12-character manufacturer compares only its first 10, as the file would hold.
    const qsizetype lengthB = std::min<qsizetype>(b.size(), capacity);
    for (qsizetype i = 0; i < std::min(lengthA, lengthB); ++i) {
        // Equal units give equal bytes, so the encoding is skipped for them.
        if (a[i] == b[i])
            continue;
        const int difference = byteAt(a, i) - byteAt(b, i);
        // Different characters can still give the same byte, so a zero difference moves on to the
        // next character.
        if (difference != 0)
            return difference;
    }
    return static_cast<int>(lengthA - lengthB);
}

} // namespace

// Gives the same order as sortSensors, since both compare the same bytes.
int CompareSensors(const sensore &a, const sensore &b)
{
    using namespace sensorrecord;
    const int byManufacturer = compareEncoded(a.produtt, b.produtt, ProduttCapacity);
    if (byManufacturer != 0)
        return byManufacturer;
    return compareEncoded(a.modello, b.modello, ModelloCapacity);
}

void sortSensors(QVector<sensore> &records)
{
    // Each name is encoded once, not once per comparison.
    struct Keyed
    {
        QByteArray manufacturer;
        QByteArray model;
        // Records the original position, so each record is moved once after sorting rather than
        // swapped during it.
        qsizetype index;
    };
    std::vector<Keyed> keys;
    keys.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        keys.push_back({sortKey(records[i].produtt, sensorrecord::ProduttCapacity),
                        sortKey(records[i].modello, sensorrecord::ModelloCapacity), i});
    // std::sort is not stable: records whose keys are equal may end up in either order.
    std::sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        const int byManufacturer = compareBytes(a.manufacturer, b.manufacturer);
        return (byManufacturer != 0 ? byManufacturer : compareBytes(a.model, b.model)) < 0;
    });
    QVector<sensore> sorted;
    sorted.reserve(records.size());
    for (const Keyed &key : keys)
        sorted.append(std::move(records[key.index]));
    records = std::move(sorted);
}
