// The Pan-STARRS1 file table, as the service (or anyone in its place) may
// answer: the colour parameters of the cutout are made of pieces of the
// reply only, in the expected shape, for every data set, and in time
// bounded by the reply's size (libFuzzer's -timeout).

#include "fuzzsupport.h"
#include "surveyrequest.h"

#include <QString>

namespace {

// Checks "<key1><path>...<keyN><path>" and that every path is a piece of the reply.
void requirePieces(const QString &result, const QStringList &keys, const QString &reply)
{
    qsizetype at = 0;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        fuzzsupport::require(result.mid(at).startsWith(keys[k]), "the parameters have their keys in order");
        at += keys[k].size();
        const qsizetype end = k + 1 < keys.size() ? result.indexOf(keys[k + 1], at) : result.size();
        fuzzsupport::require(end >= at, "each key is followed by its path");
        const QString path = result.mid(at, end - at);
        fuzzsupport::require(path.isEmpty() || reply.contains(path), "a path is a piece of the reply");
        at = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the data set (0 to 5, "Colors grz" is 5); the
    // rest is the reply, which arrives as Windows-1252 text.
    const int position = data[0] % 6;
    const QString reply = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString result = ExtractPs1FileParameters(reply, position);
    if (position == 5)
        requirePieces(result, {QStringLiteral("&Blue="), QStringLiteral("&Green="), QStringLiteral("&Red=")}, reply);
    else
        requirePieces(result, {QStringLiteral("&Red=")}, reply);
    return 0;
}
