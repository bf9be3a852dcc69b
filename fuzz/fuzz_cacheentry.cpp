// Picture cache entry files: whatever sits in the cache folder (a damaged
// file, another program's, a hand edit). The input is taken as an entry's
// content with its digest added, so the fuzzer reaches the reader behind the
// digest check; the description kept with a source picture is read too.
#include "fuzzsupport.h"

#include "sourcefetch.h"
#include "picturecache.h"

#include <QCryptographicHash>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray file = content + QCryptographicHash::hash(content, QCryptographicHash::Md5);

    const std::optional<CacheEntry> entry = PictureCache::decode(file);
    if (!entry)
        return 0;
    // An entry read back is written and read again to the same entry.
    const std::optional<CacheEntry> again = PictureCache::decode(PictureCache::encode(*entry));
    fuzzsupport::require(again.has_value(), "an entry read back decodes again");
    fuzzsupport::require(again->url == entry->url && again->body == entry->body
                             && again->description == entry->description && again->freshness == entry->freshness,
                         "an entry survives a round trip");

    SourcePicture shown;
    if (restoreDescription(entry->description, shown)) {
        SourcePicture restored;
        fuzzsupport::require(restoreDescription(describe(shown), restored), "a description read back reads again");
        fuzzsupport::require(restored.info.credits == shown.info.credits && restored.sky == shown.sky,
                             "a description survives a round trip");
    }
    return 0;
}
