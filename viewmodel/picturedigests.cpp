/*
 * Caches MD5 digests of picture files in a text index keyed by file name. A stored digest is
 * reused only while the file's size, times, inode and device still match stat's answer. read takes
 * the whole index or nothing, and digest answers for one picture while recording in m_used what
 * the next index should hold. writeIfChanged saves content atomically only when that differs from
 * what was read. A digest is stored only for a file that stayed the same while it was hashed and
 * was last touched more than a second before the reading time.
 */
#include "picturedigests.h"

#include "filedigest.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

constexpr char Header[] = "Korvane picture digests 1";
constexpr qint64 SettledNs = 1'000'000'000; // a second

std::optional<PictureDigests::Identity> identityOf(const QString &path)
{
    struct stat status;
    // A failed stat, or anything but a regular file, has no identity and is never cached.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    PictureDigests::Identity identity;
    identity.size = status.st_size;
    identity.modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    identity.statusChangedNs = qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
    identity.inode = status.st_ino;
    identity.device = status.st_dev;
    return identity;
}

bool isDigest(QByteArrayView text)
{
    // Exactly 32 characters of digits and A to F; lower case fails the test.
    return text.size() == 32
           && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// A name that fits on one line of the index.
bool isStorableName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\t') && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

PictureDigests PictureDigests::read(const QString &indexPath, qint64 readingFromNs)
{
    PictureDigests digests;
    digests.m_readingFromNs = readingFromNs;
    QFile file(indexPath);
    // A missing index, or one above MaxIndexBytes, gives an empty cache, so every digest is
    // computed again.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxIndexBytes)
        return digests;
    const QByteArray content = file.read(file.size() + 1); // by its size: reading by the cap reserves it
    // An index that does not end with a newline is rejected whole.
    if (content.size() > MaxIndexBytes || !content.endsWith('\n'))
        return digests;

    // Dropping the final newline before splitting avoids an empty last line. An index holding only
    // the header gives no entries.
    const QList<QByteArray> lines = content.chopped(1).split('\n');
    if (lines.isEmpty() || lines.first() != Header)
        return digests;
    QHash<QString, Entry> entries;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        // One malformed line, bad number, negative size, bad digest or repeated name discards the
        // whole index, not just that line.
        if (fields.size() != 7)
            return digests;
        bool ok[5] = {};
        Entry entry;
        entry.identity.size = fields[1].toLongLong(&ok[0]);
        entry.identity.modifiedNs = fields[2].toLongLong(&ok[1]);
        entry.identity.statusChangedNs = fields[3].toLongLong(&ok[2]);
        entry.identity.inode = fields[4].toULongLong(&ok[3]);
        entry.identity.device = fields[5].toULongLong(&ok[4]);
        const QString name = QString::fromUtf8(fields[0]);
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || entry.identity.size < 0
            || !isDigest(fields[6]) || !isStorableName(name) || entries.contains(name))
            return digests;
        entry.digest = QString::fromLatin1(fields[6]);
        entries.insert(name, entry);
    }
    digests.m_read = std::move(entries);
    return digests;
}

std::optional<QString> PictureDigests::digest(const QString &picturePath)
{
    const QString name = QFileInfo(picturePath).fileName();
    const std::optional<Identity> before = identityOf(picturePath);
    if (!before) {
        m_used.remove(name);
        return std::nullopt;
    }
    const auto known = m_read.constFind(name);
    if (known != m_read.constEnd() && known->identity == *before) {
        // Entries are carried over only when asked for, so pictures not asked about drop out of
        // the next index.
        m_used.insert(name, *known);
        return known->digest;
    }

    // Without a reading time, the current time in milliseconds is scaled to nanoseconds.
    const qint64 readFromNs =
        m_readingFromNs != 0 ? m_readingFromNs : QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    const std::optional<QString> computed = fileMd5(picturePath);
    const std::optional<Identity> after = identityOf(picturePath);
    // With a reading time of 100 s, a file modified at 99.5 s is hashed and returned but not
    // stored.
    const bool settled = after == before && computed
                         && before->modifiedNs < readFromNs - SettledNs
                         && before->statusChangedNs < readFromNs - SettledNs && isStorableName(name);
    // A file that cannot be stored also removes any older entry under its name.
    if (settled)
        m_used.insert(name, Entry{*before, *computed});
    else
        m_used.remove(name);
    return computed;
}

bool PictureDigests::changed() const
{
    // QHash equality ignores order, so a rewrite happens only when an entry was added, removed or
    // differs.
    return m_used != m_read;
}

QByteArray PictureDigests::content() const
{
    QStringList names = m_used.keys();
    // Sorted names make the same entries always give the same bytes.
    names.sort();
    QByteArray text = QByteArray(Header) + '\n';
    for (const QString &name : std::as_const(names)) {
        const Entry &entry = m_used[name];
        text += name.toUtf8() + '\t' + QByteArray::number(entry.identity.size) + '\t'
                + QByteArray::number(entry.identity.modifiedNs) + '\t'
                + QByteArray::number(entry.identity.statusChangedNs) + '\t'
                + QByteArray::number(entry.identity.inode) + '\t' + QByteArray::number(entry.identity.device) + '\t'
                + entry.digest.toLatin1() + '\n';
    }
    return text;
}

void PictureDigests::writeIfChanged(const QString &indexPath) const
{
    if (!changed())
        return;
    try {
        writeFileAtomically(indexPath, content());
    } catch (const KorvaneError &) {
        // Not remembered this time; the digests are computed again.
    }
}
