/*
 * Turns a cached picture's age and the cache's byte counts into the texts the image window shows.
 * The ageText and note functions describe one picture's age for the status bar, and sizeText and
 * summary describe the whole cache for its menu. All four share the anonymous count helper, which
 * adds the plural "s", and the age texts rest on span, which rounds down to whole units.
 */
#include "cachenote.h"

#include <QLocale>

#include <cmath>

namespace cachenote {

namespace {

// Adds "s" unless n is exactly 1, so 0 reads "0 minutes" and 1 reads "1 minute".
QString count(qint64 n, const char *unit)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
}

// "less than a minute", "5 hours", "3 days": whole units, rounded down.
QString span(qint64 seconds)
{
    // Integer division rounds down, so 7199 seconds fails this test and the next, then gives 7199
    // / 3600 = 1, which reads "1 hour".
    if (seconds < 60)
        return QStringLiteral("less than a minute");
    if (seconds < 3600)
        return count(seconds / 60, "minute");
    if (seconds < 24 * 3600)
        return count(seconds / 3600, "hour");
    return count(seconds / (24 * 3600), "day");
}

constexpr qint64 Kilobyte = 1024;
constexpr qint64 Megabyte = 1024 * 1024;

} // namespace

QString ageText(const QDateTime &fetched, const QDateTime &now)
{
    // secsTo is negative when the fetch time lies after now, and the sign is flipped for the text:
    // -7200 reads "dated 2 hours ahead of the clock".
    const qint64 seconds = fetched.secsTo(now);
    if (seconds < 0)
        return QStringLiteral("dated ") + span(-seconds) + QStringLiteral(" ahead of the clock");
    return span(seconds) + QStringLiteral(" old");
}

QString note(const QDateTime &fetched, const QDateTime &now, bool outOfDate)
{
    QString text = QStringLiteral("from cache, ") + ageText(fetched, now);
    if (outOfDate)
        text += QStringLiteral(" (offline, out of date)");
    return text;
}

QString sizeText(qint64 bytes)
{
    // A default-constructed QLocale gives the default locale's decimal separator.
    const QLocale locale;
    if (bytes < Kilobyte)
        return count(bytes, "byte");
    // The unit is chosen after rounding, so that 1023.96 KB reads 1.0 MB.
    const double kilobytes = std::round(double(bytes) / Kilobyte * 10) / 10;
    // For example, 1048535 bytes is 1023.96 KB, which rounds to 1024.0 and fails this test, so it
    // is shown as 1048535 / 1048576, which reads "1.0 MB".
    if (kilobytes < 1024)
        return locale.toString(kilobytes, 'f', 1) + QStringLiteral(" KB");
    return locale.toString(double(bytes) / Megabyte, 'f', 1) + QStringLiteral(" MB");
}

QString summary(const CacheUsage &usage, qint64 limitBytes, const QString &folder)
{
    // A limit of whole megabytes is shown without decimals (524288000 reads "500 MB"), and any
    // other limit goes through sizeText.
    const QString limit = limitBytes % Megabyte == 0
                              ? QLocale().toString(limitBytes / Megabyte) + QStringLiteral(" MB")
                              : sizeText(limitBytes);
    if (usage.entries == 0)
        return QStringLiteral("The picture cache is empty (limit %1, %2).").arg(limit, folder);
    // Pictures, and also the Moon's data and the Pan-STARRS1 file tables.
    return QStringLiteral("The picture cache holds %1, %2 of its %3 limit, in %4.")
        .arg(count(usage.entries, "downloaded file"), sizeText(usage.bytes), limit, folder);
}

} // namespace cachenote
