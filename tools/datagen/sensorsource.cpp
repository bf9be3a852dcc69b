#include "sensorsource.h"

#include "csv.h"
#include "korvaneerror.h"
#include "sensorfile.h"

namespace {

int toInt(const QString &text, const QString &what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw KorvaneError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(text, what));
    return value;
}

double toDouble(const QString &text, const QString &what)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // the sources write a point
    if (!ok)
        throw KorvaneError(QStringLiteral("'%1' is not a valid floating point value (%2)").arg(text, what));
    return value;
}

} // namespace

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
        s.numpx = toInt(row[2], s.modello);
        s.numpy = toInt(row[3], s.modello);
        s.micpx = toDouble(row[4], s.modello);
        s.micpy = toDouble(row[5], s.modello);
        s.caratt = row[6];
        s.usato = row[7];
        records.append(s);
    }
    sortSensors(records);
    return records;
}
