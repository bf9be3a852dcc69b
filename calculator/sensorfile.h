#pragma once

#include "sensorrecord.h"

#include <QString>
#include <QVector>

// sensor.lst: sensore records one after another, no header, no trailer.
namespace sensorfile {

inline constexpr const char *FileName = "sensor.lst";

// Every complete record of the file, in file order; the bytes of an
// incomplete last record are ignored. A missing or unreadable file raises
// KorvaneError naming the file and the system's reason.
QVector<sensore> read(const QString &path);

// Replaces the file with the records, through a temporary file in the same
// folder: a failed write leaves the previous file as it was.
void write(const QString &path, const QVector<sensore> &records);

} // namespace sensorfile

// Byte-wise order of the Windows-1252 texts: manufacturer, then model; the
// smaller unsigned byte first, a prefix before the longer text. Negative
// when a sorts before b, zero when both fields are equal.
int CompareSensors(const sensore &a, const sensore &b);

// Sorts ascending by CompareSensors, as the database is written.
void sortSensors(QVector<sensore> &records);
