// One sensore record: decoded and encoded again it keeps every byte when its
// length bytes fit their fields; in any case a second round trip changes nothing.

#include "fuzzsupport.h"
#include "sensorrecord.h"

#include <QByteArray>

namespace {

bool sameFields(const sensore &a, const sensore &b)
{
    auto same = [](double x, double y) { return x == y || (x != x && y != y); };
    return a.produtt == b.produtt && a.modello == b.modello && a.numpx == b.numpx && a.numpy == b.numpy
        && same(a.micpx, b.micpx) && same(a.micpy, b.micpy) && a.caratt == b.caratt && a.usato == b.usato;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray record(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, sensore::Size)));
    record.resize(sensore::Size, '\0');

    const sensore decoded = sensorrecord::decode(record.constData());
    fuzzsupport::require(decoded.produtt.size() <= sensorrecord::ProduttCapacity, "produtt within capacity");
    fuzzsupport::require(decoded.modello.size() <= sensorrecord::ModelloCapacity, "modello within capacity");
    fuzzsupport::require(decoded.caratt.size() <= sensorrecord::CarattCapacity, "caratt within capacity");
    fuzzsupport::require(decoded.usato.size() <= sensorrecord::UsatoCapacity, "usato within capacity");

    const QByteArray encoded = sensorrecord::encode(decoded);
    fuzzsupport::require(encoded.size() == sensore::Size, "record size");
    const sensore again = sensorrecord::decode(encoded.constData());
    fuzzsupport::require(sameFields(decoded, again), "fields survive a round trip");
    fuzzsupport::require(sensorrecord::encode(again) == encoded, "second round trip is stable");

    // Length bytes at their fields' offsets: produtt, modello, caratt (usato's capacity is 255).
    const bool lengthsFit = quint8(record[0]) <= sensorrecord::ProduttCapacity
        && quint8(record[11]) <= sensorrecord::ModelloCapacity
        && quint8(record[120]) <= sensorrecord::CarattCapacity;
    if (lengthsFit)
        fuzzsupport::require(encoded == record, "record survives a round trip byte for byte");
    return 0;
}
