#pragma once

#include <QDateTime>
#include <QString>

// What the cache holds, as its summary tells it.
struct CacheUsage
{
    qint64 bytes = 0;
    int entries = 0;
};

// What the image window's status bar says of a picture the cache answered.
namespace cachenote {

// "less than a minute old", "1 minute old", "5 hours old", "3 days old"
// (whole units, rounded down). A fetch time ahead of `now` (the clock was
// set back since) has no age: "dated 2 hours ahead of the clock".
QString ageText(const QDateTime &fetched, const QDateTime &now);

// "from cache, 3 days old"; with `outOfDate` (a real-time picture past its
// hour, shown because the network failed) "from cache, 2 hours old
// (offline, out of date)".
QString note(const QDateTime &fetched, const QDateTime &now, bool outOfDate);

// "512 bytes", "1 byte", "12.5 KB", "34.5 MB" (units of 1024, one decimal,
// in the user's number format): a small size never reads "0.0 MB".
QString sizeText(qint64 bytes);

// The picture cache menu's summary: "The picture cache holds 12 downloaded
// files, 34.5 MB of its 500 MB limit, in /home/ada/.cache/korvane." (the
// Moon's data and the Pan-STARRS1 file tables are no pictures) or "The
// picture cache is empty (limit 500 MB, /home/ada/.cache/korvane)."
QString summary(const CacheUsage &usage, qint64 limitBytes, const QString &folder);

} // namespace cachenote
