/*
 * Builds the target list from two CSV files. Each Messier row becomes "M <number>", and its NGC
 * cross-reference is remembered. The NGC pass then skips those objects, rows without a position,
 * and rows whose note marks a duplicate, missing position or nonexistent object. writeTargetFile
 * encodes the list, checks that parsing it back gives the same count, and only then writes it.
 */
#include "targetsource.h"

#include "csv.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QSet>

namespace {

// Each enumerator is a column index in file order. The last one equals the column count that
// rowsWithColumns requires exactly.
enum MessierColumn { MNumber, MNgc, MRa, MDec, MType, MName, MConstellation, MMagnitude, MSize, MColumns };
enum NgcColumn { NDesignation, NRa, NDec, NType, NName, NConstellation, NMagnitude, NSize, NNote, NColumns };

// The whole file is checked before any row is used. A row with too many or too few fields throws
// and names the file and the row.
QList<QStringList> rowsWithColumns(const QString &path, int columns)
{
    const QList<QStringList> rows = csv::readRows(path);
    for (const QStringList &row : rows)
        if (row.size() != columns)
            throw KorvaneError(QStringLiteral("%1: a row has %2 fields, %3 expected: %4")
                                   .arg(path).arg(row.size()).arg(columns).arg(row.join(u',')));
    return rows;
}

CatalogueTarget fromRow(const QString &name, const QString &ra, const QString &dec, const QString &type,
                        const QString &common, const QString &constellation, const QString &magnitude,
                        const QString &size)
{
    CatalogueTarget t;
    t.sky.name = name;
    // Right ascension is multiplied by 15 to get degrees, so 5.5 becomes 82.5.
    t.sky.raDeg = csv::toDouble(ra, name) * 15.0;
    t.sky.decDeg = csv::toDouble(dec, name);
    t.type = type;
    t.commonName = common;
    t.constellation = constellation;
    // An empty magnitude becomes 99.0 and an empty size becomes 0.0, instead of raising an error.
    t.magnitude = magnitude.isEmpty() ? 99.0 : csv::toDouble(magnitude, name);
    t.sizeArcmin = size.isEmpty() ? 0.0 : csv::toDouble(size, name);
    return t;
}

// Matching is by prefix, so any note that begins with one of these words drops the row.
bool notAnObject(const QString &note)
{
    return note.startsWith(QLatin1String("Dup")) || note.startsWith(QLatin1String("NoPos"))
           || note.startsWith(QLatin1String("Other/NonEx"));
}

} // namespace

std::vector<CatalogueTarget> targetsFromCsv(const QString &messierPath, const QString &ngcPath)
{
    std::vector<CatalogueTarget> targets;
    QSet<QString> messierNgc;
    for (const QStringList &r : rowsWithColumns(messierPath, MColumns)) {
        targets.push_back(fromRow(QStringLiteral("M ") + r[MNumber], r[MRa], r[MDec], r[MType], r[MName],
                                  r[MConstellation], r[MMagnitude], r[MSize]));
        // The Messier file's NGC field is kept as its exact text. An NGC row is skipped only when
        // its designation is the identical string.
        if (!r[MNgc].isEmpty())
            messierNgc.insert(r[MNgc]);
    }
    for (const QStringList &r : rowsWithColumns(ngcPath, NColumns)) {
        // All Messier targets come first, in file order, then the surviving NGC targets.
        if (r[NRa].isEmpty() || r[NDec].isEmpty() || messierNgc.contains(r[NDesignation]) || notAnObject(r[NNote]))
            continue;
        targets.push_back(fromRow(QStringLiteral("NGC ") + r[NDesignation], r[NRa], r[NDec], r[NType], r[NName],
                                  r[NConstellation], r[NMagnitude], r[NSize]));
    }
    return targets;
}

void writeTargetFile(const QString &path, const std::vector<CatalogueTarget> &targets)
{
    const QByteArray content = encodeCatalogueTargets(targets);
    // What the program reads back is what was meant.
    if (parseCatalogueTargets(content).size() != targets.size())
        throw KorvaneError(QStringLiteral("%1: the target list does not read back").arg(path));
    writeFileAtomically(path, content);
}
