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
// routine's usual message gets " (offline, not in the cache)" after it.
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

// DownloadFile(url, path) for a picture file of `format` ("tiff"): a reply
// that is no such file is written but not kept. With a cache the body is
// held in memory, under the picture cap, to be kept. `note` as above.
bool FetchFile(const QString &url, const QString &path, const char *format, Freshness freshness,
               QString &note);

// The description kept with a source picture: everything but the picture.
QByteArray describe(const SourcePicture &shown);
bool restoreDescription(const QByteArray &description, SourcePicture &shown);
