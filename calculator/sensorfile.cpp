#include "sensorfile.h"

#include "korvaneerror.h"
#include "savefile.h"
#include "windows1252.h"

#include <QFile>

#include <algorithm>

namespace {

int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const int difference = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        if (difference != 0)
            return difference;
    }
    return static_cast<int>(a.size() - b.size());
}

QByteArray fieldBytes(const QString &text, int capacity)
{
    return windows1252::encode(text).left(capacity);
}

} // namespace

namespace sensorfile {

QVector<sensore> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QVector<sensore> records;
    records.reserve(file.size() / sensore::Size);
    char buffer[sensore::Size];
    for (;;) {
        const qint64 n = file.read(buffer, sensore::Size);
        if (n < 0)
            throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        if (n < sensore::Size)
            break;
        records.append(sensorrecord::decode(buffer));
    }
    return records;
}

void write(const QString &path, const QVector<sensore> &records)
{
    QByteArray content;
    content.reserve(qsizetype(records.size()) * sensore::Size);
    for (const sensore &record : records)
        content += sensorrecord::encode(record);
    writeFileAtomically(path, content);
}

} // namespace sensorfile

int CompareSensors(const sensore &a, const sensore &b)
{
    using namespace sensorrecord;
    const int byManufacturer = compareBytes(fieldBytes(a.produtt, ProduttCapacity),
                                            fieldBytes(b.produtt, ProduttCapacity));
    if (byManufacturer != 0)
        return byManufacturer;
    return compareBytes(fieldBytes(a.modello, ModelloCapacity), fieldBytes(b.modello, ModelloCapacity));
}

void sortSensors(QVector<sensore> &records)
{
    std::sort(records.begin(), records.end(),
              [](const sensore &a, const sensore &b) { return CompareSensors(a, b) < 0; });
}
