/*
 * Shows the cache's summary and, only when entries exist, asks before emptying it. A null cache or
 * an empty one gets a message and nothing else.
 */
#include "cachereview.h"

#include "cachenote.h"
#include "dialogs.h"
#include "picturecache.h"

void reviewPictureCache(PictureCache *cache)
{
    if (!cache) {
        dialogs().message(QStringLiteral("The picture cache is off."));
        return;
    }
    const CacheUsage usage = cache->usage();
    const QString summary = cachenote::summary(usage, cache->limitBytes(), cache->folder());
    if (usage.entries == 0) {
        dialogs().message(summary);
        return;
    }
    if (!dialogs().confirmAction(summary + QStringLiteral("\n\nEmpty the picture cache?"),
                                 QStringLiteral("Empty Cache")))
        return;
    // clear returns false if any matching file remained, and the folder is named in the message.
    if (!cache->clear())
        dialogs().message(
            QStringLiteral("Some files could not be removed from the picture cache (%1).").arg(cache->folder()));
}
