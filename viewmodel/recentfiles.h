#pragma once

#include <QString>
#include <QStringList>

// The pictures and framing plans opened last ("Open Recent"), newest first:
// at most Capacity absolute paths, each once. Kept in korvane.ini one path a
// line, where a hand-edited list may hold anything: fromEntries makes a
// sane list of what it finds there.
class RecentFiles
{
public:
    static constexpr int Capacity = 10;
    // Longer than any path the file system takes (PATH_MAX): not a file.
    static constexpr int MaxPathLength = 4096;

    RecentFiles() = default;

    // The entries as written, newest first: blank, relative, over-long and
    // multi-line entries are skipped, a path given again counts where it
    // first stands, and only the first Capacity are kept.
    static RecentFiles fromEntries(const QStringList &entries);
    // What is written back: the paths, newest first.
    const QStringList &entries() const { return m_paths; }

    // `path` opened now: made absolute, it goes to the front, out of the
    // place it had; the oldest beyond Capacity falls off. A path that
    // cannot be kept on one line is not added.
    void add(const QString &path);
    void remove(const QString &path);
    void clear() { m_paths.clear(); }

    bool isEmpty() const { return m_paths.isEmpty(); }

    // The form a path is kept and compared in: absolute, without "." and
    // ".." parts or doubled separators; empty when it cannot be kept.
    static QString normalised(const QString &path);

private:
    QStringList m_paths;
};
