// messier.lst and ngc.lst: records survive a decode and an encode, a short
// file fails with an error and leaves the tables at their fixed sizes, and
// a search over whatever was read asks only for non-empty designations.

#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "objectcatalogue.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size >= size_t(ObjectRecordSize)) {
        const ObjectRecord record = decodeObjectRecord(reinterpret_cast<const char *>(data));
        const QByteArray encoded = encodeObjectRecord(record);
        fuzzsupport::require(encoded.size() == ObjectRecordSize, "record size");
        fuzzsupport::require(encodeObjectRecord(decodeObjectRecord(encoded.constData())) == encoded,
                             "second round trip is stable");
    }

    // The same bytes as both catalogues (repeated to reach their lengths).
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString folder = QFileInfo(fuzzsupport::writeScratch(QStringLiteral("messier.lst"), data, size)).absolutePath();
    QByteArray ngc;
    if (!bytes.isEmpty() && (data[0] & 1))
        while (ngc.size() < NgcCount * ObjectRecordSize)
            ngc += bytes;
    else
        ngc = bytes;
    fuzzsupport::writeScratch(QStringLiteral("ngc.lst"), reinterpret_cast<const uint8_t *>(ngc.constData()),
                              size_t(ngc.size()));

    ObjectTables tables;
    try {
        LoadObjectCatalogues(folder, tables);
    } catch (const KorvaneError &) {
    }
    fuzzsupport::require(tables.MessierTable.size() == MessierCount && tables.NgcTable.size() == NgcCount,
                         "tables keep their fixed sizes");

    int questions = 0;
    double ra = 0, dec = 0;
    FoundObjectData found;
    const QString text = QString::fromLatin1(bytes.left(7));
    SearchObject(tables, QStringLiteral("NGC"), text,
                 [&](const QString &) { ++questions; return true; }, ra, dec, found);
    SearchObject(tables, QStringLiteral("Messier"), text, [](const QString &) { return true; }, ra, dec, found);
    if (text.trimmed().isEmpty())
        fuzzsupport::require(questions == 0, "no question for an empty designation");
    return 0;
}
