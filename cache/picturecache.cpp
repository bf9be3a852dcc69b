/*
 * Keeps fetched replies on disk as one file per URL and serves them to the fetch path as its
 * ReplyStore. store encodes an entry as a header, the raw body and a digest, writes it atomically,
 * stamps it with the cache clock's time, then evicts. find decodes the file, removes it when it is
 * damaged or holds another URL, and restamps it as just used. Eviction runs under a lock file and
 * deletes the oldest-stamped entries until the total fits the limit, and along the way it removes
 * stale temporary files. installPictureCache sets the single global instance and the reply store
 * together.
 */
#include "picturecache.h"

#include "cachenote.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>

namespace {

// Swapped with std::exchange, so installPictureCache hands the caller the previous cache.
PictureCache *g_cache = nullptr;

const char EntrySuffix[] = ".entry";
constexpr quint32 EntryMagic = 0x4b564331; // "KVC1"
constexpr quint16 EntryVersion = 1;
constexpr int DigestSize = 16; // MD5: finds damage, guards nothing

// A temporary file that a program which ended mid-write left behind is
// removed by the next eviction once it is this old (a live writer finishes
// in far less).
constexpr qint64 AbandonedTemporaryMs = 60 * 60 * 1000;

QByteArray digestOf(const char *data, qsizetype size)
{
    return QCryptographicHash::hash(QByteArrayView(data, size), QCryptographicHash::Md5);
}

} // namespace

PictureCache::PictureCache(QString folder, qint64 limitBytes, Clock clock)
    : m_folder(std::move(folder))
    , m_limitBytes(qMax<qint64>(0, limitBytes))
    , m_clock(std::move(clock))
{
}

QDateTime PictureCache::now() const
{
    // An injected clock is converted to UTC too, so it compares on the same scale as fetch times,
    // which decode restores in UTC.
    return m_clock ? m_clock().toUTC() : QDateTime::currentDateTimeUtc();
}

QString PictureCache::entryPath(const QString &url) const
{
    // A SHA-256 hex name is 64 characters whatever the URL holds, and the URL itself is kept
    // inside the file so find can reject a different URL under the same name.
    const QByteArray name = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(name) + QLatin1String(EntrySuffix));
}

// An entry file: a header (magic, version, URL, fetch time, real-time flag,
// description, body size) in QDataStream's encoding, the body as it came,
// then the digest of everything before it. The body is not framed by the
// stream, so reading an entry takes it out of the file's bytes in place
// instead of copying it.
QByteArray PictureCache::encode(const CacheEntry &entry)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        // The fetch time is kept as milliseconds since the epoch, and freshness as one byte that
        // is 1 only for RealTime.
        out << EntryMagic << EntryVersion << entry.url << entry.fetched.toMSecsSinceEpoch()
            << quint8(entry.freshness == Freshness::RealTime) << entry.description << qint64(entry.body.size());
    }
    bytes.reserve(bytes.size() + entry.body.size() + DigestSize);
    bytes += entry.body;
    // The digest covers header and body together, so damage to either makes decode fail.
    bytes += digestOf(bytes.constData(), bytes.size());
    return bytes;
}

std::optional<CacheEntry> PictureCache::decode(QByteArray bytes)
{
    // A file shorter than a digest cannot be an entry.
    if (bytes.size() < DigestSize)
        return std::nullopt;
    const qsizetype contentSize = bytes.size() - DigestSize;
    if (digestOf(bytes.constData(), contentSize) != QByteArrayView(bytes).sliced(contentSize))
        return std::nullopt;

    quint32 magic = 0;
    quint16 version = 0;
    qint64 fetchedMs = 0;
    quint8 realTime = 0;
    qint64 bodySize = -1;
    qint64 headerSize = 0;
    CacheEntry entry;
    {
        // fromRawData wraps the buffer without copying, and the inner scope ends the stream before
        // bytes is changed below.
        QByteArray content = QByteArray::fromRawData(bytes.constData(), contentSize);
        QDataStream in(content);
        in.setVersion(QDataStream::Qt_6_0);
        in >> magic >> version;
        if (magic != EntryMagic || version != EntryVersion)
            return std::nullopt;
        in >> entry.url >> fetchedMs >> realTime >> entry.description >> bodySize;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        // The stream's position after the last header field is the header's length, and the body
        // starts there.
        headerSize = in.device()->pos();
    }
    // The stored body size must fill the rest exactly: with 1000 content bytes and a 120-byte
    // header, only 880 is accepted.
    if (bodySize < 0 || headerSize + bodySize != contentSize)
        return std::nullopt;
    entry.fetched = QDateTime::fromMSecsSinceEpoch(fetchedMs, Qt::UTC);
    entry.freshness = realTime ? Freshness::RealTime : Freshness::Lasting;
    // Cutting off the digest and then the header leaves the body in the same buffer without a
    // copy.
    bytes.truncate(contentSize);
    bytes.remove(0, headerSize);
    entry.body = std::move(bytes);
    return entry;
}

std::optional<CacheEntry> PictureCache::find(const QString &url)
{
    // With a limit of 0 nothing is looked up, just as store writes nothing.
    if (m_limitBytes == 0)
        return std::nullopt;
    const QString path = entryPath(url);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // No entry is larger than the limit; a larger file is no entry.
    if (file.size() > m_limitBytes + 4096) {
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    std::optional<CacheEntry> entry = decode(file.readAll());
    // A stored URL that differs from the one asked for is treated like damage, so the file is
    // removed.
    if (!entry || entry->url != url) {
        file.close();
        QFile::remove(path);
        return std::nullopt;
    }
    // Used now: the last to be evicted.
    file.setFileTime(now(), QFileDevice::FileModificationTime);
    return entry;
}

bool PictureCache::drop(const QString &url)
{
    return QFile::remove(entryPath(url));
}

QString PictureCache::note(const CacheEntry &entry, bool outOfDate) const
{
    return cachenote::note(entry.fetched, now(), outOfDate);
}

bool PictureCache::store(const CacheEntry &entry)
{
    const QByteArray bytes = encode(entry);
    // The full encoded size is compared, header and digest included, so with a limit of 0 every
    // store returns false.
    if (bytes.size() > m_limitBytes)
        return false;
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = entryPath(entry.url);
    try {
        // writeFileAtomically reports failure by throwing KorvaneError, and store turns that into
        // false.
        writeFileAtomically(path, bytes);
    } catch (const KorvaneError &) {
        return false;
    }
    {
        QFile written(path);
        // The cache clock's time is stamped here, the same time find stamps, so eviction orders
        // every entry by one clock; if the open fails the file keeps its write time.
        if (written.open(QIODevice::ReadOnly))
            written.setFileTime(now(), QFileDevice::FileModificationTime);
    }
    evict();
    return true;
}

void PictureCache::evict()
{
    QLockFile lock(QDir(m_folder).filePath(QStringLiteral("eviction.lock")));
    // Waits up to 2 seconds; giving up leaves the folder over its limit until a later store
    // evicts.
    if (!lock.tryLock(2000))
        return; // the other program is evicting the same folder

    const QDir folder(m_folder);
    QFileInfoList entries;
    qint64 total = 0;
    // Uses the real clock, not the injected one, because the file system sets the temporaries'
    // modification times.
    const QDateTime abandonedBefore = QDateTime::currentDateTimeUtc().addMSecs(-AbandonedTemporaryMs);
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (info.fileName().endsWith(QLatin1String(EntrySuffix))) {
            entries << info;
            total += info.size();
        } else if (info.fileName().contains(QLatin1String(".entry.")) && info.lastModified() < abandonedBefore) {
            QFile::remove(info.filePath());
        }
    }
    // Under the limit nothing is sorted or removed.
    if (total <= m_limitBytes)
        return;
    // Sorted from the oldest stamp to the newest, with ties broken by name so the order is fixed.
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() != b.lastModified() ? a.lastModified() < b.lastModified()
                                                    : a.fileName() < b.fileName();
    });
    for (const QFileInfo &info : entries) {
        if (total <= m_limitBytes)
            break;
        // Only a successful removal lowers the total; a file that cannot be removed is skipped and
        // the next oldest is tried.
        if (QFile::remove(info.filePath()))
            total -= info.size();
    }
}

CacheUsage PictureCache::usage() const
{
    CacheUsage usage;
    // Counts only finished entries; clear's "*.entry*" pattern also matches temporaries.
    const QStringList filter{QStringLiteral("*") + QLatin1String(EntrySuffix)};
    for (const QFileInfo &info : QDir(m_folder).entryInfoList(filter, QDir::Files | QDir::Hidden)) {
        usage.bytes += info.size();
        ++usage.entries;
    }
    return usage;
}

bool PictureCache::clear()
{
    bool all = true;
    const QStringList filter{QStringLiteral("*") + QLatin1String(EntrySuffix) + QStringLiteral("*")};
    for (const QFileInfo &info : QDir(m_folder).entryInfoList(filter, QDir::Files | QDir::Hidden))
        all = QFile::remove(info.filePath()) && all;
    return all;
}

QString PictureCache::defaultFolder(const QProcessEnvironment &environment)
{
    const QString cacheHome = environment.value(QStringLiteral("XDG_CACHE_HOME"));
    // A relative XDG_CACHE_HOME is ignored in favour of the home folder.
    if (!cacheHome.isEmpty() && QDir::isAbsolutePath(cacheHome))
        return QDir(cacheHome).filePath(QStringLiteral("korvane"));
    return QDir(environment.value(QStringLiteral("HOME"))).filePath(QStringLiteral(".cache/korvane"));
}

qint64 PictureCache::limitFromSetting(const QString &megabytes)
{
    bool ok = false;
    // Surrounding blanks are trimmed: " 250 " gives 250 * 1024 * 1024 = 262144000 bytes.
    const qint64 value = megabytes.trimmed().toLongLong(&ok);
    // Up to a terabyte: beyond it the byte count would no longer mean much.
    if (!ok || value < 0 || value > 1024 * 1024)
        return DefaultLimitBytes;
    return value * 1024 * 1024;
}

PictureCache *pictureCache()
{
    return g_cache;
}

PictureCache *installPictureCache(PictureCache *cache)
{
    // The same object becomes the fetch path's ReplyStore before the global is replaced.
    installReplyStore(cache);
    return std::exchange(g_cache, cache);
}
