#include "sensorrecord.h"

#include "littleendiandouble.h"
#include "shortstring.h"

#include <QtEndian>

#include <cstring>

namespace {

enum Offset {
    Produtt = 0,
    Modello = 11,
    Numpx = 28,
    Numpy = 32,
    Micpx = 40,
    Micpy = 48,
    Caratt = 120,
    Usato = 157,
};

} // namespace

namespace sensorrecord {

void decodeInto(const char *record, sensore &s)
{
    std::memcpy(s.bytes.data(), record, sensore::Size);
    s.produtt = shortstring::read(record + Produtt, ProduttCapacity);
    s.modello = shortstring::read(record + Modello, ModelloCapacity);
    s.numpx = qFromLittleEndian<qint32>(record + Numpx);
    s.numpy = qFromLittleEndian<qint32>(record + Numpy);
    s.micpx = readLittleEndianDouble(record + Micpx);
    s.micpy = readLittleEndianDouble(record + Micpy);
    s.caratt = shortstring::read(record + Caratt, CarattCapacity);
    s.usato = shortstring::read(record + Usato, UsatoCapacity);
}

sensore decode(const char *record)
{
    sensore s;
    decodeInto(record, s);
    return s;
}

QByteArray encode(const sensore &s)
{
    QByteArray record(s.bytes.data(), sensore::Size);
    char *r = record.data();
    shortstring::write(r + Produtt, ProduttCapacity, s.produtt);
    shortstring::write(r + Modello, ModelloCapacity, s.modello);
    qToLittleEndian(s.numpx, r + Numpx);
    qToLittleEndian(s.numpy, r + Numpy);
    writeLittleEndianDouble(r + Micpx, s.micpx);
    writeLittleEndianDouble(r + Micpy, s.micpy);
    shortstring::write(r + Caratt, CarattCapacity, s.caratt);
    shortstring::write(r + Usato, UsatoCapacity, s.usato);
    return record;
}

} // namespace sensorrecord
