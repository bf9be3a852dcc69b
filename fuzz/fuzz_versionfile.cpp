// v.txt from the update server: either a conversion error or an announced
// release whose archive name is a plain file name.

#include "fuzzsupport.h"
#include "korvaneerror.h"
#include "versioncheck.h"
#include "windows1252.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = windows1252::decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        const AnnouncedVersion announced = announcedVersion(text);
        static const QRegularExpression plainName(QStringLiteral("^Korvane_[-+0-9]*b[-+0-9]*\\.zip$"));
        fuzzsupport::require(plainName.match(announced.releaseArchiveName).hasMatch(), "archive name is plain");
        fuzzsupport::require(!announced.line.contains(QLatin1Char('\n')), "announced line is one line");
    } catch (const KorvaneError &) {
    }
    return 0;
}
