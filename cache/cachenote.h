#pragma once

#include "picturecache.h"

#include <QDateTime>
#include <QString>

// What the image window's status bar says of a picture the cache answered.
namespace cachenote {

// "less than a minute old", "1 minute old", "5 hours old", "3 days old"
// (whole units, rounded down; a time ahead of `now` counts as just now).
QString ageText(const QDateTime &fetched, const QDateTime &now);

// "from cache, 3 days old"; with `outOfDate` (a real-time picture past its
// hour, shown because the network failed) "from cache, 2 hours old
// (offline, out of date)".
QString note(const QDateTime &fetched, const QDateTime &now, bool outOfDate);

// The picture cache menu's summary: "The picture cache holds 12 pictures,
// 34.5 MB of its 500 MB limit, in /home/ada/.cache/korvane." or "The picture
// cache is empty (limit 500 MB, /home/ada/.cache/korvane)." Megabytes in the
// user's number format.
QString summary(const CacheUsage &usage, qint64 limitBytes, const QString &folder);

// Appended to the usual failure message when the network failed and the
// cache had no answer.
inline constexpr char OfflineNotCached[] = " (offline, not in the cache)";

} // namespace cachenote
