#include "cachenote.h"

#include <QLocale>

namespace cachenote {

QString ageText(const QDateTime &fetched, const QDateTime &now)
{
    const qint64 seconds = fetched.secsTo(now);
    auto count = [](qint64 n, const char *unit) {
        return QStringLiteral("%1 %2%3 old").arg(n).arg(QLatin1String(unit)).arg(n == 1 ? "" : "s");
    };
    if (seconds < 60)
        return QStringLiteral("less than a minute old");
    if (seconds < 3600)
        return count(seconds / 60, "minute");
    if (seconds < 24 * 3600)
        return count(seconds / 3600, "hour");
    return count(seconds / (24 * 3600), "day");
}

QString note(const QDateTime &fetched, const QDateTime &now, bool outOfDate)
{
    QString text = QStringLiteral("from cache, ") + ageText(fetched, now);
    if (outOfDate)
        text += QStringLiteral(" (offline, out of date)");
    return text;
}

QString summary(const CacheUsage &usage, qint64 limitBytes, const QString &folder)
{
    const QLocale locale;
    const QString limit = locale.toString(limitBytes / (1024 * 1024)) + QStringLiteral(" MB");
    if (usage.entries == 0)
        return QStringLiteral("The picture cache is empty (limit %1, %2).").arg(limit, folder);
    const QString used = locale.toString(double(usage.bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
    return QStringLiteral("The picture cache holds %1 %2, %3 of its %4 limit, in %5.")
        .arg(usage.entries)
        .arg(usage.entries == 1 ? QStringLiteral("picture") : QStringLiteral("pictures"))
        .arg(used, limit, folder);
}

} // namespace cachenote
