#include "objectsource.h"

#include "csv.h"
#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QHash>

#include <cmath>

namespace {

// Limits of the record's short strings.
constexpr int DesignationCapacity = 10, LineOneCapacity = 48, LineTwoCapacity = 24, BracketCapacity = 16;

// Length is counted in the bytes windows1252::encode gives, not in QString characters; a text over
// capacity is an error and is never cut.
QString fitted(const QString &text, int capacity, const QString &what)
{
    if (windows1252::encode(text).size() > capacity)
        throw KorvaneError(QStringLiteral("%1: \"%2\" is longer than %3 bytes").arg(what, text).arg(capacity));
    return text;
}

// "Galaxy" and "And" give "Galaxy in And"; an empty constellation leaves the type alone.
QString kindLine(const QString &type, const QString &constellation)
{
    return constellation.isEmpty() ? type : type + QStringLiteral(" in ") + constellation;
}

// Magnitude with one decimal; size in arc-minutes, one decimal below 10'.
QString magnitudeAndSize(const QString &magnitude, const QString &size, const QString &what)
{
    // Magnitude "4.36" gives "mag 4.4"; a size of "3.2" stays "3.2'" while "12.6" is rounded to
    // "13'". Either part may be missing; a present field that is no number raises.
    QStringList parts;
    if (!magnitude.isEmpty())
        parts << QStringLiteral("mag ") + QString::number(csv::toDouble(magnitude, what), 'f', 1);
    if (!size.isEmpty()) {
        const double arcmin = csv::toDouble(size, what);
        parts << (arcmin < 10 ? QString::number(arcmin, 'f', 1) : QString::number(std::round(arcmin), 'f', 0))
                     + u'\'';
    }
    return parts.isEmpty() ? QStringLiteral("mag ?") : parts.join(QStringLiteral(", "));
}

QString nameLine(const QString &name, const QString &crossReference)
{
    // With both parts empty the result is empty, which ngcFromCsv checks before falling back to
    // the note.
    if (crossReference.isEmpty())
        return name;
    const QString bracketed = u'(' + crossReference + u')';
    return name.isEmpty() ? bracketed : name + u' ' + bracketed;
}

// The source's note on a row that is not a plain object, in words.
QString noteLine(const QString &note)
{
    // Each mid() offset is the length of the prefix just matched (7, 28 and 15 characters); a note
    // matching none of these is returned unchanged.
    if (note.startsWith(QLatin1String("Dup of ")))
        return QStringLiteral("Duplicate of ") + note.mid(7);
    if (note.startsWith(QLatin1String("Dup/Other (same position as ")) && note.endsWith(u')'))
        return QStringLiteral("Same position as ") + note.mid(28).chopped(1);
    if (note == QLatin1String("Other/NonEx"))
        return QStringLiteral("Other or nonexistent object");
    if (note.startsWith(QLatin1String("Synth: mean of ")))
        return QStringLiteral("= ") + note.mid(15);
    return note;
}

QList<QStringList> rowsWithColumns(const QString &path, int columns)
{
    // readRows has already dropped the header; one row with the wrong count stops the whole file.
    const QList<QStringList> rows = csv::readRows(path);
    for (const QStringList &row : rows) {
        if (row.size() != columns)
            throw KorvaneError(QStringLiteral("%1: a row has %2 fields, %3 expected: %4")
                                   .arg(path).arg(row.size()).arg(columns).arg(row.join(u',')));
    }
    return rows;
}

// Column indexes in file order; the last enumerator of each enum is the column count.
enum MessierColumn { MNumber, MNgc, MRa, MDec, MType, MName, MConstellation, MMagnitude, MSize, MColumns };
enum NgcColumn { NDesignation, NRa, NDec, NType, NName, NConstellation, NMagnitude, NSize, NNote, NColumns };

} // namespace

QVector<ObjectRecord> messierFromCsv(const QString &path)
{
    QVector<ObjectRecord> records;
    for (const QStringList &row : rowsWithColumns(path, MColumns)) {
        const QString what = QStringLiteral("M %1").arg(row[MNumber]);
        ObjectRecord o;
        bool ok = false;
        // Parsed here rather than with csv::toInt so the error names the file.
        o.Number = row[MNumber].toInt(&ok);
        if (!ok)
            throw KorvaneError(QStringLiteral("%1: '%2' is not a Messier number").arg(path, row[MNumber]));
        const QString ngc = row[MNgc].isEmpty() ? QString() : QStringLiteral("NGC ") + row[MNgc];
        o.LineOneText = fitted(nameLine(row[MName], ngc), LineOneCapacity, what);
        o.LineTwoText = fitted(kindLine(row[MType], row[MConstellation]), LineTwoCapacity, what);
        o.BracketText = fitted(magnitudeAndSize(row[MMagnitude], row[MSize], what), BracketCapacity, what);
        o.RaHours = csv::toDouble(row[MRa], what);
        o.DecDeg = csv::toDouble(row[MDec], what);
        records.append(o);
    }
    if (records.size() != MessierCount)
        throw KorvaneError(QStringLiteral("%1: %2 rows, %3 expected").arg(path).arg(records.size()).arg(MessierCount));
    return records;
}

QVector<ObjectRecord> ngcFromCsv(const QString &path, const QString &messierPath, int *padded)
{
    // Maps the Messier file's NGC field, as written, to "M n"; an NGC row matches only if its
    // designation is the same text, and a second Messier row with the same NGC replaces the first.
    QHash<QString, QString> messierOfNgc;
    for (const QStringList &row : rowsWithColumns(messierPath, MColumns)) {
        if (!row[MNgc].isEmpty())
            messierOfNgc.insert(row[MNgc], QStringLiteral("M ") + row[MNumber]);
    }

    QVector<ObjectRecord> records;
    for (const QStringList &row : rowsWithColumns(path, NColumns)) {
        const QString designation = row[NDesignation];
        const QString what = QStringLiteral("NGC %1").arg(designation);
        ObjectRecord o;
        // Only trailing non-digits are stripped: "317A" gives 317. A designation without a final
        // digit leaves an empty string, which toInt turns into 0.
        QString digits = designation;
        while (!digits.isEmpty() && !digits.back().isDigit())
            digits.chop(1);
        o.Number = digits.toInt();
        const bool hasPosition = !row[NRa].isEmpty() && !row[NDec].isEmpty();
        o.Designation = hasPosition ? fitted(designation, DesignationCapacity, what) : QString();
        // The name or Messier reference comes first, else the note; a missing position overrides
        // both.
        QString lineOne = nameLine(row[NName], messierOfNgc.value(designation));
        if (lineOne.isEmpty())
            lineOne = noteLine(row[NNote]);
        if (!hasPosition)
            lineOne = QStringLiteral("NGC %1: no position known").arg(designation);
        o.LineOneText = fitted(lineOne, LineOneCapacity, what);
        o.LineTwoText = fitted(kindLine(row[NType], row[NConstellation]), LineTwoCapacity, what);
        o.BracketText = fitted(magnitudeAndSize(row[NMagnitude], row[NSize], what), BracketCapacity, what);
        // Without a position, RaHours and DecDeg keep ObjectRecord's defaults.
        if (hasPosition) {
            o.RaHours = csv::toDouble(row[NRa], what);
            o.DecDeg = csv::toDouble(row[NDec], what);
        }
        records.append(o);
    }
    if (records.size() > NgcCount)
        throw KorvaneError(QStringLiteral("%1: %2 rows, at most %3 expected").arg(path).arg(records.size()).arg(NgcCount));
    // Counted before resize, which appends default-constructed records up to NgcCount.
    if (padded)
        *padded = NgcCount - int(records.size());
    records.resize(NgcCount);
    return records;
}

void writeObjectFile(const QString &path, const QVector<ObjectRecord> &records)
{
    QByteArray content;
    // The whole content is built in memory and handed to writeFileAtomically in a single call.
    content.reserve(qsizetype(records.size()) * ObjectRecordSize);
    for (const ObjectRecord &record : records)
        content += encodeObjectRecord(record);
    writeFileAtomically(path, content);
}
