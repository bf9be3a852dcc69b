// sensor.lst: every complete record is read, a trailing part ignored; the
// records sort without breaking the sort (CompareSensors must be a strict
// weak order) and the file the program writes reads back the same.

#include "fuzzsupport.h"
#include "sensorfile.h"
#include "sensorrecord.h"

#include <QVector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzsupport::writeScratch(QStringLiteral("sensor.lst"), data, size);
    QVector<sensore> records = sensorfile::read(path);
    fuzzsupport::require(records.size() == int(size / sensore::Size), "one record per 616 bytes");

    sortSensors(records);
    for (int i = 1; i < records.size(); ++i)
        fuzzsupport::require(CompareSensors(records[i - 1], records[i]) <= 0, "sorted order");

    const QString copy = fuzzsupport::scratchFile(QStringLiteral("sensor-copy.lst"));
    sensorfile::write(copy, records);
    const QVector<sensore> again = sensorfile::read(copy);
    fuzzsupport::require(again.size() == records.size(), "written file keeps every record");
    for (int i = 0; i < again.size(); ++i)
        fuzzsupport::require(sensorrecord::encode(again[i]) == sensorrecord::encode(records[i]),
                             "written records read back the same");
    return 0;
}
