#include "recentfiles.h"

#include <QDir>
#include <QFileInfo>

QString RecentFiles::normalised(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > MaxPathLength)
        return {};
    // A line of the settings file holds one path: a line break or a NUL
    // would cut it in two.
    for (const QChar c : trimmed)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            return {};
    return QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
}

RecentFiles RecentFiles::fromEntries(const QStringList &entries)
{
    RecentFiles list;
    for (const QString &entry : entries) {
        if (list.m_paths.size() == Capacity)
            break;
        // Paths are written absolute; a relative one was typed by hand and
        // names nothing certain.
        if (!QDir::isAbsolutePath(entry.trimmed()))
            continue;
        const QString path = normalised(entry);
        if (!path.isEmpty() && !list.m_paths.contains(path))
            list.m_paths.append(path);
    }
    return list;
}

void RecentFiles::add(const QString &path)
{
    const QString kept = normalised(path);
    if (kept.isEmpty())
        return;
    m_paths.removeAll(kept);
    m_paths.prepend(kept);
    while (m_paths.size() > Capacity)
        m_paths.removeLast();
}

void RecentFiles::remove(const QString &path)
{
    m_paths.removeAll(normalised(path));
}
