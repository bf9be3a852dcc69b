#pragma once

#include "cachenote.h"
#include "replystore.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

// The pictures (and the few texts) fetched from online services, kept on
// disk so that the same request is answered again without the network: at
// a dark site, at home a week later, or after a restart.
//
// One file per request, named by a digest of the exact URL, holding the URL,
// the time of the fetch, whether the answer is real-time, the service's bytes
// as they came and a description of what the window showed (opaque here).
// A digest of the whole file follows it, so a damaged entry (a crash mid-way
// on an old file system, a disk error, a hand edit) is recognised, dropped
// and fetched again.
//
// Two running programs may share the folder: each entry is written to a
// temporary file in the folder and renamed over the old one, which is atomic,
// so a reader sees the old entry or the new one, never a mix, and two writers
// of one request leave one of the two whole. The least recently used entries
// go first when the folder grows past its limit; "used" is the file's
// modification time, set at every hit, so no index needs keeping in step.
// Eviction runs under a lock file, so two programs do not both evict.
//
// It is the store of the one fetch path (net/replystore.h): installed, the
// requests with a cache policy (Freshness) are answered and kept here.

class PictureCache : public ReplyStore
{
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 DefaultLimitBytes = 500LL * 1024 * 1024;

    // `folder` is made when the first entry is stored. A limit of 0 keeps
    // nothing.
    explicit PictureCache(QString folder, qint64 limitBytes = DefaultLimitBytes, Clock clock = {});

    const QString &folder() const { return m_folder; }
    qint64 limitBytes() const { return m_limitBytes; }
    QDateTime now() const override;

    // The entry of `url`, marked as just used; none when there is none or
    // it was damaged (then it is removed).
    std::optional<CacheEntry> find(const QString &url) override;

    // Keeps `entry` (replacing one of the same URL), then evicts the least
    // recently used entries past the limit. False when it could not be
    // written (a full disk, a folder that cannot be made): nothing is left
    // of the attempt and the program goes on without it.
    bool store(const CacheEntry &entry) override;
    // Removes the entry of `url` (one that no longer decodes).
    bool drop(const QString &url) override;
    // cachenote::note of the entry at the cache's time.
    QString note(const CacheEntry &entry, bool outOfDate) const override;

    CacheUsage usage() const;
    // Removes every entry. False when some could not be removed.
    bool clear();

    // $XDG_CACHE_HOME/korvane, or $HOME/.cache/korvane when XDG_CACHE_HOME
    // is unset, empty or not absolute.
    static QString defaultFolder(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    // The korvane.ini value [Cache] SizeLimitMB in bytes; the default for a
    // value that is no whole number of 0 or more.
    static qint64 limitFromSetting(const QString &megabytes);

    // Entry files as this cache writes and reads them (for tests and tools).
    QString entryPath(const QString &url) const;
    static QByteArray encode(const CacheEntry &entry);
    static std::optional<CacheEntry> decode(QByteArray bytes);

private:
    void evict();

    QString m_folder;
    qint64 m_limitBytes;
    Clock m_clock;
};

// The cache the program uses; none until one is installed (tests, tools and
// benchmarks run without one unless they install their own), and then every
// request goes out as it always did. Installing it installs it as the fetch
// path's ReplyStore too.
PictureCache *pictureCache();
PictureCache *installPictureCache(PictureCache *cache);
