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

constexpr int NumpyEnd = Numpy + 4, MicpyEnd = Micpy + 8;

bool allZero(const char *from, const char *to)
{
    static constexpr char Zeros[sensore::Size] = {};
    return std::memcmp(from, Zeros, to - from) == 0;
}

// Where the text at `offset` ends, or -1 when its length byte claims more
// than its room (the text is then cut, and the byte would not survive).
int textEnd(const char *record, int offset, int capacity)
{
    const int length = static_cast<unsigned char>(record[offset]);
    return length <= capacity ? offset + 1 + length : -1;
}

// Whether writing the fields over a zero record gives `record` back: every
// text fits its room and every byte that no field shows is zero. (Numbers
// and Windows-1252 text always survive their round trip.)
bool fieldsShowEveryByte(const char *r)
{
    using namespace sensorrecord;
    const int produttEnd = textEnd(r, Produtt, ProduttCapacity);
    const int modelloEnd = textEnd(r, Modello, ModelloCapacity);
    const int carattEnd = textEnd(r, Caratt, CarattCapacity);
    const int usatoEnd = textEnd(r, Usato, UsatoCapacity);
    if (produttEnd < 0 || modelloEnd < 0 || carattEnd < 0 || usatoEnd < 0)
        return false;
    return allZero(r + produttEnd, r + Modello) && allZero(r + modelloEnd, r + Numpx)
        && allZero(r + NumpyEnd, r + Micpx) && allZero(r + MicpyEnd, r + Caratt)
        && allZero(r + carattEnd, r + Usato) && allZero(r + usatoEnd, r + sensore::Size);
}

} // namespace

namespace sensorrecord {

void decodeInto(const char *record, sensore &s)
{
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
