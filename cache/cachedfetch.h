#pragma once

#include "download.h"
#include "picturecache.h"
#include "picturesink.h"

#include <QImage>
#include <QString>

#include <functional>

// The download routines of net/download.h as the image sources use them,
// through the installed PictureCache. With none installed each one is
// exactly its download routine.
//
// With a cache: an entry answers without the network (a real-time one only
// within its hour); otherwise the request goes out as always, and a
// complete 200 reply that decodes is kept. When the transfer itself fails
// (no network, a refused connection, a time-out: not an HTTP status), any
// entry answers, a real-time one marked out of date; without one the
// routine's usual message gets " (offline, not in the cache)" after it. A
// real-time entry stamped after the clock's time (the clock was set back) is
// out of date. An entry whose picture does not decode is dropped and the
// request goes out again at once.
// Each routine shows its messages itself, like its download routine.

// DownloadPicture (a JPEG) for a source picture. `shown` holds what the
// window is to show with the picture (scale, sky, info lines, fit): a
// fetched picture is kept with it; a picture from the cache comes back with
// what was kept, and `shown.cacheNote` says how old it is.
bool FetchSourcePicture(const QString &url, Freshness freshness, SourcePicture &shown);

// A source picture whose body the caller decodes (a survey's FITS picture,
// a body of `kind`): `decode` puts the picture and what its bytes say about
// the sky into `shown`, or raises KorvaneError with the reason. A picture
// from the cache comes back with what was kept, then decoded. Messages as
// DownloadPicture's: "Error: " + reason phrase, "Error loading image: " +
// the error or the reason `decode` gave.
bool FetchDecodedSourcePicture(const QString &url, BodyKind kind, Freshness freshness, SourcePicture &shown,
                               const std::function<void(const QByteArray &body, SourcePicture &shown)> &decode);

// DownloadGifPicture for a source picture: decoded whatever the status;
// a network or decoding error raises KorvaneError. Only a 200 reply is kept.
void FetchGifSourcePicture(const QString &url, Freshness freshness, SourcePicture &shown);

// DownloadPicture (a JPEG) alone; `note` gets the cache's note, or empty.
bool FetchPicture(const QString &url, Freshness freshness, QImage &picture, QString &note);

// DownloadText with the cap of its kind; `note` as above.
bool FetchText(const QString &url, BodyKind kind, Freshness freshness, QString &text, QString &note);

// The Moon's high-resolution TIFF. Without a cache: DownloadFile(url, path),
// then the file read as a TIFF; it stays there. With one the body is held in
// memory (under the picture cap) and decoded there, and kept in the cache
// once it decoded: nothing is written to `path`, so the user's folder holds
// no second copy of what the cache holds. A picture that is no TIFF raises
// KorvaneError with the decoder's error ("Error loading image tmp.tif: ...",
// from memory "Error loading image: ..."). `note` as above.
bool FetchTiffPicture(const QString &url, const QString &path, Freshness freshness, QImage &picture,
                      QString &note);

// The description kept with a source picture: everything but the picture.
QByteArray describe(const SourcePicture &shown);
bool restoreDescription(const QByteArray &description, SourcePicture &shown);
