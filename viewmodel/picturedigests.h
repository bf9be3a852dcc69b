#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The MD5 digests of the catalogue pictures, remembered across starts in a
// small index beside images.lst, so that the presence test does not read
// every picture at every start. An entry is keyed by the file's name and
// identity: size, modification and status-change times (nanoseconds), inode
// and device, as version-control tools keep their index. Any change of
// these (a rewrite, a replacement, a permission change) makes the digest be
// computed again, so the presence test answers as if it always read the
// file. A file changed less than a second before it was read is not
// remembered: a second change within the file system's time stamp step
// could leave its identity unchanged.
//
// The index comes from disk and is checked whole: a damaged one, or one
// larger than MaxIndexBytes, is ignored and built again.
class PictureDigests
{
public:
    static constexpr qint64 MaxIndexBytes = 1 << 20;

    // The index read from `indexPath`; empty when it is missing or damaged.
    // `readingFromNs`, nanoseconds since the epoch, is taken as the moment
    // each picture is read (a picture changed less than a second before is
    // not remembered); 0 takes the clock at each reading.
    static PictureDigests read(const QString &indexPath, qint64 readingFromNs = 0);

    // The digest of the file as fileMd5 gives it: 32 upper-case
    // hexadecimal digits, or nullopt when it is not a readable file.
    // Remembered when the file's identity is unchanged; computed and
    // remembered otherwise.
    std::optional<QString> digest(const QString &picturePath);

    // Whether the entries used since reading differ from the index read (a
    // new or changed digest, or one no longer asked for).
    bool changed() const;

    // The index of the entries asked for since reading.
    QByteArray content() const;

    // Writes content() through a temporary file when changed(); a failure
    // (a read-only folder) is ignored: the digests are computed again at the
    // next start.
    void writeIfChanged(const QString &indexPath) const;

    struct Identity
    {
        qint64 size = -1;
        qint64 modifiedNs = 0;
        qint64 statusChangedNs = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Identity &) const = default;
    };
    struct Entry
    {
        Identity identity;
        QString digest;
        bool operator==(const Entry &) const = default;
    };

private:
    qint64 m_readingFromNs = 0;
    QHash<QString, Entry> m_read; // by file name
    QHash<QString, Entry> m_used;
};
