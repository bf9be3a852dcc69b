/*
 * Lets a source picture travel through the generic fetch together with what the window shows with
 * it. describe serialises everything but the picture into the request. When the cache answers,
 * fetchSourcePicture rebuilds those values from the kept description. restoreDescription either
 * replaces all of them or changes nothing.
 */
#include "sourcefetch.h"

#include <QDataStream>
#include <QIODevice>

QByteArray describe(const SourcePicture &shown)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    // The leading 1 is the format version that restoreDescription checks, and the fields must be
    // read back in this exact order.
    out << quint8(1) << shown.scaleArcsecPerPixel << quint8(shown.sky) << shown.centreRaDeg << shown.centreDecDeg
        << shown.info.author << shown.info.object << shown.info.equipment << shown.info.exposure
        << shown.info.credits << shown.fitView;
    return bytes;
}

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
    // On any failure shown stays untouched, and the sky value is checked against Centre so the
    // cast below is valid.
    if (version != 1 || in.status() != QDataStream::Ok || sky > quint8(SourcePicture::Sky::Centre))
        return false;
    restored.sky = SourcePicture::Sky(sky);
    // The picture and the cache note are not in the description, so they are carried over from
    // shown.
    restored.picture = shown.picture;
    restored.cacheNote = shown.cacheNote;
    shown = restored;
    return true;
}

bool fetchSourcePicture(FetchRequest request, SourcePicture &shown, const SourceDecode &decode)
{
    request.description = describe(shown);
    SourcePicture taken = shown;
    // What the window shows with the picture: as asked for one fetched now,
    // as kept for a cached one (one kept by an older program: as asked).
    const auto describedAs = [&](bool fromCache, const QByteArray &description, const QString &note) {
        // Starts from what the caller asked for each time, so a description that fails to restore
        // leaves those values.
        taken = shown;
        taken.cacheNote = fromCache ? note : QString();
        if (fromCache)
            restoreDescription(description, taken);
    };
    if (decode) {
        // With a decoder the fetch does not decode a picture itself; check runs the caller's
        // decoder on the body and the restored description.
        request.picture.reset();
        request.check = [&](const FetchedBody &body) {
            describedAs(body.fromCache, body.description, body.cacheNote);
            decode(body.bytes, taken);
        };
    }
    const FetchOutcome outcome = fetch(request);
    if (!outcome.ok)
        return false;
    if (!decode) {
        describedAs(outcome.fromCache, outcome.description, outcome.cacheNote);
        taken.picture = outcome.picture;
    }
    // shown changes only here, after success, because every failure has already returned false.
    shown = std::move(taken);
    return true;
}
