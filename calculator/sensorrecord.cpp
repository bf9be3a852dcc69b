/*
 * Converts a sensore to and from its fixed 616-byte layout. Each text is a length byte followed by
 * `capacity` bytes, so Produtt plus 1 plus 10 lands on Modello. decodeInto reads the fields and
 * keeps the raw bytes only when encoding the fields over zeros would not give them back. encode
 * starts from the kept bytes or from zeros and writes every field over them. Bytes outside the
 * fields, such as the gaps 36–40 and 56–120 and the tail after Usato, therefore survive a rewrite.
 */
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

// These are the first bytes after the fields; the gaps begin there.
constexpr int NumpyEnd = Numpy + 4, MicpyEnd = Micpy + 8;

bool allZero(const char *from, const char *to)
{
    // Zeros spans a whole record, so any range within a record can be compared against it.
    static constexpr char Zeros[sensore::Size] = {};
    return std::memcmp(from, Zeros, to - from) == 0;
}

// Whether writing the fields over a zero record gives `record` back: every
// text is canonical and the gaps between the numbers and after the texts are
// zero. (Numbers always survive their round trip.)
bool fieldsShowEveryByte(const char *r)
{
    using namespace sensorrecord;
    return shortstring::isCanonical(r + Produtt, ProduttCapacity)
        && shortstring::isCanonical(r + Modello, ModelloCapacity)
        && shortstring::isCanonical(r + Caratt, CarattCapacity)
        && shortstring::isCanonical(r + Usato, UsatoCapacity) && allZero(r + NumpyEnd, r + Micpx)
        && allZero(r + MicpyEnd, r + Caratt) && allZero(r + Usato + 1 + UsatoCapacity, r + sensore::Size);
}

} // namespace

namespace sensorrecord {

void decodeInto(const char *record, sensore &s)
{
    // Dropping bytes that the fields reproduce means most records hold no copy of their raw bytes.
    if (fieldsShowEveryByte(record))
        s.bytes.clear();
    else
        s.bytes = QByteArray(record, sensore::Size);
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
    // Bytes of any other length are treated as absent, so the record starts from zeros.
    QByteArray record = s.bytes.size() == sensore::Size ? s.bytes : QByteArray(sensore::Size, '\0');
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
