#pragma once

#include "fetch.h"
#include "picturesink.h"

#include <QByteArray>

#include <functional>

// A source page's picture through the one fetch path (net/fetch.h), with
// what the window is to show with it: `request` as the page asks it (its
// cache policy, its body's kind and format, how failures are told). A
// picture fetched now is kept in the cache with what `shown` holds (scale,
// sky, info lines, fit) and comes back with an empty `cacheNote`; a picture
// the cache answered comes back with what was kept, and `shown.cacheNote`
// says how old it is.
//
// With `decode` the body is the caller's to decode (a survey's FITS
// picture): it puts the picture and what its bytes say about the sky into
// `shown` (already holding what was kept with a cached body), or raises
// KorvaneError with the reason, which is told as the request says.
//
// False on failure (told as the request says), and `shown` is as it was.
using SourceDecode = std::function<void(const QByteArray &body, SourcePicture &shown)>;
bool fetchSourcePicture(FetchRequest request, SourcePicture &shown, const SourceDecode &decode = {});

// The description kept with a source picture: everything but the picture.
QByteArray describe(const SourcePicture &shown);
bool restoreDescription(const QByteArray &description, SourcePicture &shown);
