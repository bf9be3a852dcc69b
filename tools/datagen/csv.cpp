/*
 * Reads the data sources' CSV into rows of string fields and turns single fields into numbers,
 * raising KorvaneError on an unopenable file or a field that does not parse. readRows decodes the
 * whole file as UTF-8, drops blank lines, trims each line and hands it to splitLine; the first
 * remaining line goes to the optional header.
 */
#include "csv.h"

#include "korvaneerror.h"

#include <QFile>

namespace csv {

QStringList splitLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    // A quote opens quoted mode even in mid-field, and commas inside it are kept; a doubled quote
    // gives one quote. Example: a,"b,""c""" gives the fields a and b,"c".
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always appended, so an empty line gives one empty field and a trailing
    // comma gives a trailing empty field.
    fields.append(field);
    return fields;
}

QList<QStringList> readRows(const QString &path, QStringList *header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QList<QStringList> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = splitLine(lines[i].trimmed());
        // The first non-blank line is skipped as the header even when no header pointer is given.
        if (i == 0) {
            if (header)
                *header = fields;
            continue;
        }
        rows.append(fields);
    }
    return rows;
}

int toInt(const QString &field, const QString &what)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok)
        throw KorvaneError(QStringLiteral("'%1' is not a valid integer value (%2)").arg(field, what));
    return value;
}

double toDouble(const QString &field, const QString &what)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok)
        throw KorvaneError(QStringLiteral("'%1' is not a valid floating point value (%2)").arg(field, what));
    return value;
}

} // namespace csv
