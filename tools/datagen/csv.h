#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The data sources' CSV: a header line, comma-separated fields, a field
// quoted only when it holds a comma (a doubled quote inside quotes).
namespace csv {

// One row of fields per line after the header. Raises KorvaneError for a
// missing file.
QList<QStringList> readRows(const QString &path, QStringList *header = nullptr);

QStringList splitLine(const QString &line);

// A field's number, as the sources write it (a point for decimals); a field
// that is no number raises KorvaneError naming the field and `what`.
int toInt(const QString &field, const QString &what);
double toDouble(const QString &field, const QString &what);

} // namespace csv
