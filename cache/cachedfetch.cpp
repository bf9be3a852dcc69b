/*
 * Fetches pictures and text through a picture cache. Each function asks the cache through ask,
 * which returns a fresh stored entry or goes to the network, and falls back to the newest stored
 * copy when the network fails. Only bodies fetched with status 200 are stored, by keep; the
 * picture functions store them with a versioned QDataStream description of the SourcePicture. A
 * cached body that fails to decode is deleted and asked for once more. Without a cache
 * (pictureCache returns null), each function falls back to a plain download, and errors are shown
 * through dialogs().message or thrown as KorvaneError.
 */
#include "cachedfetch.h"

#include "cachenote.h"
#include "dialogs.h"
#include "download.h"
#include "korvaneerror.h"
#include "picturebody.h"
#include "windows1252.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// One hour: a RealTime entry older than this is asked for again.
constexpr qint64 RealTimeLifeSeconds = 60 * 60;

// What one request through the cache came to.
struct Answer
{
    // Fetched means the network answered, with any status; Cached means the body came from a
    // stored entry; Failed means nothing was transferred.
    enum Kind { Fetched, Cached, Failed } kind = Failed;
    QByteArray body;        // Fetched (any status) and Cached
    QByteArray description; // Cached
    QString note;           // Cached
    bool offline = false; // Failed: the network failed, not the user's Cancel
    // These are copied from the download only; a Cached answer keeps the defaults.
    int status = 0;
    QString reason;
    QString errorText;
};

// A real-time entry stamped after `now` was fetched before the clock was set
// back (a computer without a clock battery): its age is unknown, so it is
// out of date rather than fresh until the clock passes it.
bool expired(const CacheEntry &entry, Freshness freshness, const QDateTime &now)
{
    // Other freshness kinds never expire here. For example, an entry fetched 3601 s before now is
    // expired, while one fetched 3600 s before is still fresh.
    return freshness == Freshness::RealTime
           && (entry.fetched > now || entry.fetched.secsTo(now) > RealTimeLifeSeconds);
}

// A fresh entry is served without touching the network. A transfer is returned as Fetched whatever
// its HTTP status, so checking the status and storing are left to the callers.
Answer ask(PictureCache &cache, const QString &url, BodyKind kind, Freshness freshness)
{
    Answer answer;
    const std::optional<CacheEntry> entry = cache.find(url);
    const QDateTime now = cache.now();
    // fromEntry is called only where entry holds a value; it fills answer and returns a copy of
    // it.
    auto fromEntry = [&](bool outOfDate) {
        answer.kind = Answer::Cached;
        answer.body = entry->body;
        answer.description = entry->description;
        answer.note = cachenote::note(entry->fetched, now, outOfDate);
        return answer;
    };
    if (entry && !expired(*entry, freshness, now))
        return fromEntry(false);

    const QuietDownload download = DownloadQuietly(url, kind);
    // The user's Cancel ends the request as asked: no copy, no "offline".
    const bool offline = !download.transferred && !download.canceled;
    if (offline && entry)
        return fromEntry(true); // the newest copy, marked as old
    // A Cancel reaches here as Failed with offline false, even when a stored copy exists, so that
    // copy is not used.
    answer.kind = download.transferred ? Answer::Fetched : Answer::Failed;
    answer.offline = offline;
    answer.status = download.status;
    answer.reason = download.reason;
    answer.errorText = download.errorText;
    answer.body = download.body;
    return answer;
}

// The description defaults to empty for the callers that store no SourcePicture: FetchPicture,
// FetchText and FetchTiffPicture.
void keep(PictureCache &cache, const QString &url, Freshness freshness, const QByteArray &body,
          const QByteArray &description = {})
{
    // A cache that cannot write (a full disk) only means the next request
    // goes out again.
    cache.store({url, cache.now(), freshness, description, body});
}

// An entry is kept only once its body decoded, and its digest was right when
// it was read: a body that no longer decodes (a decoder that changed with a
// library update, bytes damaged before they were written) is dropped, and the
// caller asks again, which goes out to the network in the same click. False
// when it could not be removed, so that a caller never asks the same entry
// twice.
bool dropUndecodable(PictureCache &cache, const QString &url)
{
    // Only the entry's file is removed. The callers test retried before this, so it runs at most
    // once per request.
    return QFile::remove(cache.entryPath(url));
}

// The usual message of a failed transfer, and what the cache adds to it.
QString transferMessage(const QString &prefix, const Answer &answer)
{
    // A Failed answer with offline set means ask found no stored copy, since a stored copy would
    // have been returned as Cached; the offline note says so.
    return prefix + answer.errorText + (answer.offline ? QLatin1String(cachenote::OfflineNotCached) : QLatin1String());
}

const QString PictureErrorPrefix = QStringLiteral("Error loading image: ");

// A TIFF or nothing: the decoder's error, after `prefix`, ends the request.
QImage readTiff(QImageReader &reader, const QString &prefix)
{
    // Format guessing is turned off, so the reader tries only the TIFF format it was built with.
    reader.setAutoDetectImageFormat(false);
    QImage picture = reader.read();
    if (picture.isNull())
        throw KorvaneError(prefix + reader.errorString());
    return picture;
}

// DownloadPicture through the cache; `answer` tells a fetched picture from a cached one.
bool fetchJpeg(PictureCache &cache, const QString &url, Freshness freshness, QImage &picture,
               Answer &answer)
{
    // Runs at most twice, because continue is reached only while retried is false.
    for (bool retried = false;; retried = true) {
        answer = ask(cache, url, BodyKind::Picture, freshness);
        if (answer.kind == Answer::Failed) {
            dialogs().message(transferMessage(PictureErrorPrefix, answer));
            return false;
        }
        // A body with a status other than 200 shows its reason and is neither decoded nor stored.
        if (answer.kind == Answer::Fetched && answer.status != 200) {
            dialogs().message(QStringLiteral("Error: ") + answer.reason);
            return false;
        }
        QString errorText;
        QImage image = decodePictureBody(answer.body, PictureBodyFormat::Jpeg, errorText);
        if (!image.isNull()) {
            picture = std::move(image);
            return true;
        }
        // A Fetched body that fails to decode is reported and not retried.
        if (answer.kind == Answer::Cached && !retried && dropUndecodable(cache, url))
            continue;
        dialogs().message(PictureErrorPrefix + errorText);
        return false;
    }
}

} // namespace

// Serialises the description but not the pixels or cacheNote. A leading version byte of 1 and a
// fixed Qt 6.0 stream format let restoreDescription read the same layout back.
QByteArray describe(const SourcePicture &shown)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // The field order must match the reads in restoreDescription exactly.
    out << quint8(1) << shown.scaleArcsecPerPixel << quint8(shown.sky) << shown.centreRaDeg << shown.centreDecDeg
        << shown.info.author << shown.info.object << shown.info.equipment << shown.info.exposure
        << shown.info.credits << shown.fitView;
    return bytes;
}

// Reads into a scratch SourcePicture, so shown is untouched on a wrong version, a short or damaged
// stream, or a sky value beyond Centre. An empty description fails the status check.
bool restoreDescription(const QByteArray &description, SourcePicture &shown)
{
    QDataStream in(description);
    in.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    quint8 sky = 0;
    SourcePicture restored;
    in >> version >> restored.scaleArcsecPerPixel >> sky >> restored.centreRaDeg >> restored.centreDecDeg
        >> restored.info.author >> restored.info.object >> restored.info.equipment >> restored.info.exposure
        >> restored.info.credits >> restored.fitView;
    if (version != 1 || in.status() != QDataStream::Ok || sky > quint8(SourcePicture::Sky::Centre))
        return false;
    restored.sky = SourcePicture::Sky(sky);
    // The picture and the cache note were set by the caller and are not in the description, so
    // they are carried over.
    restored.picture = shown.picture;
    restored.cacheNote = shown.cacheNote;
    shown = restored;
    return true;
}

// Without a cache, DownloadPicture fills only shown.picture. A fetched picture clears the note and
// is stored with the description of shown; a cached one takes the stored note and description.
bool FetchSourcePicture(const QString &url, Freshness freshness, SourcePicture &shown)
{
    PictureCache *cache = pictureCache();
    if (!cache)
        return DownloadPicture(url, shown.picture);
    Answer answer;
    QImage picture;
    if (!fetchJpeg(*cache, url, freshness, picture, answer))
        return false;
    shown.picture = picture;
    if (answer.kind == Answer::Fetched) {
        shown.cacheNote.clear();
        keep(*cache, url, freshness, answer.body, describe(shown));
    } else {
        shown.cacheNote = answer.note;
        restoreDescription(answer.description, shown); // one kept by an older program: as asked
    }
    return true;
}

// The caller's decode fills the picture from the body and signals failure by throwing
// KorvaneError. It works on a copy, so shown changes only on success.
bool FetchDecodedSourcePicture(const QString &url, BodyKind kind, Freshness freshness, SourcePicture &shown,
                               const std::function<void(const QByteArray &body, SourcePicture &shown)> &decode)
{
    PictureCache *cache = pictureCache();
    for (bool retried = false;; retried = true) {
        Answer answer;
        if (cache) {
            answer = ask(*cache, url, kind, freshness);
        } else {
            // Without a cache, an answer is never Cached and offline stays false, so neither the
            // retry nor the offline note applies.
            const QuietDownload download = DownloadQuietly(url, kind);
            answer.kind = download.transferred ? Answer::Fetched : Answer::Failed;
            answer.status = download.status;
            answer.reason = download.reason;
            answer.errorText = download.errorText;
            answer.body = download.body;
        }
        if (answer.kind == Answer::Failed) {
            dialogs().message(transferMessage(PictureErrorPrefix, answer));
            return false;
        }
        if (answer.kind == Answer::Fetched && answer.status != 200) {
            dialogs().message(QStringLiteral("Error: ") + answer.reason);
            return false;
        }
        SourcePicture decoded = shown;
        if (answer.kind == Answer::Cached) {
            decoded.cacheNote = answer.note;
            restoreDescription(answer.description, decoded);
        } else {
            decoded.cacheNote.clear();
        }
        try {
            decode(answer.body, decoded);
        } catch (const KorvaneError &error) {
            if (cache && answer.kind == Answer::Cached && !retried && dropUndecodable(*cache, url))
                continue;
            dialogs().message(PictureErrorPrefix + error.message());
            return false;
        }
        if (cache && answer.kind == Answer::Fetched)
            keep(*cache, url, freshness, answer.body, describe(shown));
        shown = std::move(decoded);
        return true;
    }
}

// Failure is thrown as KorvaneError rather than shown, with an empty prefix. Unlike the other
// functions, a body with a status other than 200 is still decoded and shown, but it is not stored.
void FetchGifSourcePicture(const QString &url, Freshness freshness, SourcePicture &shown)
{
    PictureCache *cache = pictureCache();
    if (!cache) {
        shown.picture = DownloadGifPicture(url);
        return;
    }
    Answer answer;
    QImage picture;
    // The loop ends once picture decodes. A second pass happens only after a cached entry was
    // dropped; any other decode failure throws.
    for (bool retried = false; picture.isNull(); retried = true) {
        answer = ask(*cache, url, BodyKind::Picture, freshness);
        if (answer.kind == Answer::Failed)
            throw KorvaneError(transferMessage(QString(), answer));
        QString errorText;
        picture = decodePictureBody(answer.body, PictureBodyFormat::Gif, errorText);
        if (picture.isNull() && !(answer.kind == Answer::Cached && !retried && dropUndecodable(*cache, url)))
            throw KorvaneError(errorText);
    }
    shown.picture = picture;
    if (answer.kind == Answer::Fetched) {
        shown.cacheNote.clear();
        if (answer.status == 200)
            keep(*cache, url, freshness, answer.body, describe(shown));
    } else {
        shown.cacheNote = answer.note;
        restoreDescription(answer.description, shown);
    }
}

// note receives the cached copy's note and stays empty for a fresh fetch or when there is no
// cache. Bodies are stored with an empty description.
bool FetchPicture(const QString &url, Freshness freshness, QImage &picture, QString &note)
{
    note.clear();
    PictureCache *cache = pictureCache();
    if (!cache)
        return DownloadPicture(url, picture);
    Answer answer;
    if (!fetchJpeg(*cache, url, freshness, picture, answer))
        return false;
    if (answer.kind == Answer::Fetched)
        keep(*cache, url, freshness, answer.body);
    else
        note = answer.note;
    return true;
}

bool FetchText(const QString &url, BodyKind kind, Freshness freshness, QString &text, QString &note)
{
    // Both outputs are cleared first, so a failure leaves them empty.
    text.clear();
    note.clear();
    PictureCache *cache = pictureCache();
    if (!cache)
        return DownloadText(url, text, kind);
    const Answer answer = ask(*cache, url, kind, freshness);
    if (answer.kind == Answer::Failed) {
        dialogs().message(transferMessage(QStringLiteral("Error downloading : "), answer));
        return false;
    }
    if (answer.kind == Answer::Fetched && answer.status != 200) {
        dialogs().message(QStringLiteral("Error: ") + answer.reason);
        return false;
    }
    // The body is decoded as Windows-1252, whether fetched or cached.
    text = windows1252::decode(answer.body);
    if (answer.kind == Answer::Fetched)
        keep(*cache, url, freshness, answer.body);
    else
        note = answer.note;
    return true;
}

// Without a cache, the file is downloaded to path and read from there. With a cache, path is
// unused and the body is read from memory. Decoder errors are thrown as KorvaneError in both
// cases.
bool FetchTiffPicture(const QString &url, const QString &path, Freshness freshness, QImage &picture,
                      QString &note)
{
    note.clear();
    PictureCache *cache = pictureCache();
    if (!cache) {
        if (!DownloadFile(url, path))
            return false;
        QImageReader reader(path, "tiff");
        picture = readTiff(reader, QStringLiteral("Error loading image %1: ").arg(QFileInfo(path).fileName()));
        return true;
    }
    const QString prefix = QStringLiteral("Error downloading file: ");
    for (bool retried = false;; retried = true) {
        const Answer answer = ask(*cache, url, BodyKind::Picture, freshness);
        if (answer.kind == Answer::Failed) {
            dialogs().message(transferMessage(prefix, answer));
            return false;
        }
        if (answer.kind == Answer::Fetched && answer.status != 200) {
            dialogs().message(QStringLiteral("Error: ") + answer.reason);
            return false;
        }
        QBuffer buffer;
        buffer.setData(answer.body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "tiff");
        try {
            picture = readTiff(reader, PictureErrorPrefix);
        } catch (const KorvaneError &) {
            if (answer.kind == Answer::Cached && !retried && dropUndecodable(*cache, url))
                continue;
            // A fetched body, or a second failure, passes the decoder's error on to the caller.
            throw;
        }
        if (answer.kind == Answer::Cached)
            note = answer.note;
        else
            keep(*cache, url, freshness, answer.body);
        return true;
    }
}
