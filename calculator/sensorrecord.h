#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// One sensor of the sensor database: a 616-byte little-endian record of
// sensor.lst. A record whose bytes the fields do not fully show keeps the
// bytes it was read from, so the reserved fields, the alignment gap and
// whatever lies past each text survive a rewrite byte for byte.
struct sensore
{
    static constexpr int Size = 616;

    QString produtt;  // manufacturer, at most 10 bytes
    QString modello;  // model, at most 16 bytes
    qint32 numpx = 0; // pixel columns
    qint32 numpy = 0; // pixel rows
    double micpx = 0; // pixel size along X, micrometres
    double micpy = 0; // pixel size along Y, micrometres
    QString caratt;   // characteristics, begins with "CCD" or "CMOS"; at most 36 bytes
    QString usato;    // cameras that mount it, at most 255 bytes

    // The record as read, which encode() writes the fields above over; empty
    // for a new record and for one that writing its fields over zeros gives
    // back exactly (most records: a large database then holds no second
    // copy of itself). Any other size counts as empty.
    QByteArray bytes;
};

namespace sensorrecord {

inline constexpr int ProduttCapacity = 10;
inline constexpr int ModelloCapacity = 16;
inline constexpr int CarattCapacity = 36;
inline constexpr int UsatoCapacity = 255;

sensore decode(const char *record);
// The same into a record in place (a database is read without copies).
void decodeInto(const char *record, sensore &into);
QByteArray encode(const sensore &record);

} // namespace sensorrecord
