/*
 * Reads each CSV row into a sensore record, taking fields by fixed position, and returns the
 * records sorted by sortSensors. A row with fewer than eight fields stops the build with an error.
 * Fields after the eighth are ignored.
 */
#include "sensorsource.h"

#include "csv.h"
#include "korvaneerror.h"
#include "sensorfile.h"

QVector<sensore> sensorsFromCsv(const QString &path)
{
    QVector<sensore> records;
    for (const QStringList &row : csv::readRows(path)) {
        if (row.size() < 8)
            throw KorvaneError(QStringLiteral("%1: a row has %2 fields, 8 expected: %3")
                                   .arg(path).arg(row.size()).arg(row.join(u',')));
        sensore s;
        s.produtt = row[0];
        s.modello = row[1];
        s.numpx = csv::toInt(row[2], s.modello);
        s.numpy = csv::toInt(row[3], s.modello);
        s.micpx = csv::toDouble(row[4], s.modello);
        s.micpy = csv::toDouble(row[5], s.modello);
        s.caratt = row[6];
        s.usato = row[7];
        records.append(s);
    }
    sortSensors(records);
    return records;
}
