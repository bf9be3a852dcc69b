/*
 * Reads, decodes, re-encodes and searches the fixed 128-byte object records of the Messier and NGC
 * catalogue files. ObjectTable keeps a catalogue's raw bytes, and recordBytes hands out one
 * record. decodeObjectRecord turns that record into an ObjectRecord, and encodeObjectRecord writes
 * one back over the kept bytes or over a zero record. LoadObjectCatalogues fills both tables
 * through readRecords. SearchObject compares only a record's number or designation and decodes a
 * record only when it matches.
 */
#include "objectcatalogue.h"

#include "korvaneerror.h"
#include "littleendiandouble.h"
#include "numbertext.h"
#include "shortstring.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// A text field's start byte and the number of bytes shortstring may use for it.
struct TextField
{
    int offset;
    int capacity;
};
constexpr int NumberOffset = 0;
// Designation takes bytes 4 to 13, LineOne 15 to 62, LineTwo 64 to 87 and Bracket 89 to 104. The
// filler runs from 106 to 111, and the two doubles fill 112 to 127.
constexpr TextField Designation{4, 10}, LineOne{15, 48}, LineTwo{64, 24}, Bracket{89, 16};
constexpr int FillerOffset = 106, FillerSize = 6;
constexpr int RaOffset = 112, DecOffset = 120;

const QString LineBreak = QStringLiteral("\r\n");

// Whether writing the fields over a zero record gives `r` back: the texts
// fill the record between the numbers and are canonical. (Numbers and the
// filler always survive their round trip.)
bool fieldsShowEveryByte(const char *r)
{
    // Each text is checked against its own capacity, and one non-canonical text is enough to keep
    // the raw bytes.
    for (const TextField &field : {Designation, LineOne, LineTwo, Bracket}) {
        if (!shortstring::isCanonical(r + field.offset, field.capacity))
            return false;
    }
    return true;
}

// The first `count` records of <folder>/<name>; a missing file or one with
// fewer records is an error.
QByteArray readRecords(const QString &folder, const char *name, qsizetype count)
{
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // The product is formed in qint64. For NGC it is 8183 × 128 = 1,047,424 bytes.
    const qint64 wanted = qint64(count) * ObjectRecordSize;
    // Reads at most the wanted bytes, so whatever follows the last needed record is left unread.
    QByteArray content = file.read(wanted);
    if (file.error() != QFileDevice::NoError)
        throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
    // The message counts whole records only: a 300-byte messier.lst reports 2 of 110.
    if (content.size() < wanted)
        throw KorvaneError(QStringLiteral("Read beyond end of file \"%1\": it holds %2 records, %3 are needed.")
                               .arg(path)
                               .arg(content.size() / ObjectRecordSize)
                               .arg(count));
    return content;
}

qint32 recordNumber(const char *r)
{
    return qFromLittleEndian<qint32>(r + NumberOffset);
}

QString recordDesignation(const char *r)
{
    return shortstring::read(r + Designation.offset, Designation.capacity);
}

QString objectLines(const QString &designation, const ObjectRecord &record)
{
    // Gives "<designation> <line one>\r\n<line two> (<bracket>)", which becomes
    // FoundObjectData::Text.
    return designation + u' ' + record.LineOneText + LineBreak + record.LineTwoText + QStringLiteral(" (")
        + record.BracketText + u')';
}

} // namespace

ObjectRecord decodeObjectRecord(const char *r)
{
    ObjectRecord o;
    // Raw bytes are kept only when writing the decoded fields over zeros would not give this
    // record back; otherwise bytes stays empty.
    if (!fieldsShowEveryByte(r))
        o.bytes = QByteArray(r, ObjectRecordSize);
    o.Number = recordNumber(r);
    o.Designation = recordDesignation(r);
    o.LineOneText = shortstring::read(r + LineOne.offset, LineOne.capacity);
    o.LineTwoText = shortstring::read(r + LineTwo.offset, LineTwo.capacity);
    o.BracketText = shortstring::read(r + Bracket.offset, Bracket.capacity);
    o.filler = QByteArray(r + FillerOffset, FillerSize);
    o.RaHours = readLittleEndianDouble(r + RaOffset);
    o.DecDeg = readLittleEndianDouble(r + DecOffset);
    return o;
}

QByteArray encodeObjectRecord(const ObjectRecord &o)
{
    // Starting from the kept bytes when they form a whole record means the bytes the field writes
    // do not touch stay as read. Otherwise the record starts as 128 zeros.
    QByteArray record = o.bytes.size() == ObjectRecordSize ? o.bytes : QByteArray(ObjectRecordSize, '\0');
    char *r = record.data();
    qToLittleEndian(o.Number, r + NumberOffset);
    shortstring::write(r + Designation.offset, Designation.capacity, o.Designation);
    shortstring::write(r + LineOne.offset, LineOne.capacity, o.LineOneText);
    shortstring::write(r + LineTwo.offset, LineTwo.capacity, o.LineTwoText);
    shortstring::write(r + Bracket.offset, Bracket.capacity, o.BracketText);
    // A filler shorter than six bytes is padded with zeros, and a longer one is cut to six.
    const int n = std::min<int>(FillerSize, o.filler.size());
    std::memcpy(r + FillerOffset, o.filler.constData(), n);
    std::memset(r + FillerOffset + n, 0, FillerSize - n);
    writeLittleEndianDouble(r + RaOffset, o.RaHours);
    writeLittleEndianDouble(r + DecOffset, o.DecDeg);
    return record;
}

const char *ObjectTable::recordBytes(int index) const
{
    // A table that was never assigned or set reads every index as this shared zero record, without
    // allocating.
    static const char zeroRecord[ObjectRecordSize] = {};
    Q_ASSERT(index >= 0 && index < m_count);
    return m_bytes.isEmpty() ? zeroRecord : m_bytes.constData() + qsizetype(index) * ObjectRecordSize;
}

void ObjectTable::set(int index, const ObjectRecord &record)
{
    Q_ASSERT(index >= 0 && index < m_count);
    // The first set on such a table allocates all records as zeros, so the other records still
    // read as before.
    if (m_bytes.isEmpty())
        m_bytes = QByteArray(qsizetype(m_count) * ObjectRecordSize, '\0');
    const QByteArray encoded = encodeObjectRecord(record);
    std::memcpy(m_bytes.data() + qsizetype(index) * ObjectRecordSize, encoded.constData(), ObjectRecordSize);
}

void ObjectTable::assign(QByteArray records)
{
    Q_ASSERT(records.size() == qsizetype(m_count) * ObjectRecordSize);
    m_bytes = std::move(records);
}

void LoadObjectCatalogues(const QString &folder, ObjectTables &tables)
{
    // Resetting first means a throw from the second read leaves the Messier table loaded and the
    // NGC table zero-filled. A throw from the first read leaves both zero-filled.
    tables = ObjectTables{};
    tables.MessierTable.assign(readRecords(folder, objectcatalogue::MessierFileName, MessierCount));
    tables.NgcTable.assign(readRecords(folder, objectcatalogue::NgcFileName, NgcCount));
}

QString ngcQuestionText(const ObjectRecord &record)
{
    return QStringLiteral("Found Object:\r\nNGC ") + record.Designation + LineBreak + record.LineTwoText
        + QStringLiteral(" (") + record.BracketText + u')' + LineBreak + record.LineOneText + LineBreak
        + LineBreak + QStringLiteral("Slew to RA ") + numbertext::fixed(record.RaHours, 3)
        + QStringLiteral(" Dec ") + numbertext::fixed(record.DecDeg, 3) + QStringLiteral(" ?");
}

bool SearchObject(const ObjectTables &tables, const QString &catalogue, const QString &searchText,
                  const std::function<bool(const QString &question)> &confirm,
                  double &ra, double &dec, FoundObjectData &found)
{
    bool matched = false;
    const QString text = searchText.trimmed().toUpper();

    if (catalogue == QLatin1String("Messier")) {
        // Every M is removed, not just a leading one, and the rest is trimmed: "m 31" becomes "M
        // 31", then " 31", then "31".
        QString number = text;
        number.remove(u'M');
        number = number.trimmed();
        // The loop goes on after a match, so a later record with the same number overwrites ra,
        // dec and found.
        for (int i = 0; i < tables.MessierTable.size(); ++i) {
            const char *r = tables.MessierTable.recordBytes(i);
            // The comparison is as text against the decimal number, so "031" matches nothing. Only
            // a matching record is decoded.
            if (number != QString::number(recordNumber(r)))
                continue;
            const ObjectRecord record = decodeObjectRecord(r);
            ra = record.RaHours;
            dec = record.DecDeg;
            found = {record.RaHours, record.DecDeg,
                     objectLines(QStringLiteral("M ") + QString::number(record.Number), record)};
            matched = true;
        }
    } else if (catalogue == QLatin1String("NGC")) {
        for (int i = 0; i < tables.NgcTable.size(); ++i) {
            const char *r = tables.NgcTable.recordBytes(i);
            const QString designation = recordDesignation(r).trimmed();
            // An empty designation is a padding record: never a match, never a question.
            if (designation.isEmpty() || text != designation)
                continue;
            const ObjectRecord record = decodeObjectRecord(r);
            // A refused match leaves ra, dec and found as any earlier accepted match set them.
            if (!confirm(ngcQuestionText(record)))
                continue;
            ra = record.RaHours;
            dec = record.DecDeg;
            found = {record.RaHours, record.DecDeg, objectLines(QStringLiteral("NGC ") + designation, record)};
            matched = true;
        }
    }
    return matched;
}
