#pragma once

#include "picturedecoder.h"

#include <QString>

// Every text the user reads of a failed download, written here and nowhere
// else, whichever entry asked and whether the picture cache took part.
// What a failure's message starts with.
enum class FailureWording {
    Downloading,     // "Error downloading : "
    DownloadingFile, // "Error downloading file: "
    LoadingImage,    // "Error loading image: " (with the file's name when read from one)
    Bare,            // the reason alone
};

namespace fetchmessages {

// Appended to a failed transfer's message when the network failed and the
// picture cache had no answer.
inline constexpr char OfflineNotCached[] = " (offline, not in the cache)";

// The wording's start: "Error downloading : ", "Error downloading file: ",
// "Error loading image: " ("Error loading image tmp.tif: " for a picture
// read from the file `file`), or nothing.
QString prefix(FailureWording wording, const QString &file = {});

// A transfer that failed (network, TLS, time-out, cancel, a body past its
// cap, a file that cannot be written): the wording's start, the error, and
// with `offlineNotCached` what the cache adds.
QString transferFailed(FailureWording wording, const QString &errorText, bool offlineNotCached = false);

// A reply whose status is not 200: "Error: " + its reason phrase.
QString refused(const QString &reason);

// A body that is not the picture (or the data) it must be.
QString undecodable(FailureWording wording, const QString &file, const QString &reason);

// Why a downloaded body is no picture: "The JPEG picture is cut short", or
// what the decoder says (picturedecoder.h).
QString pictureFault(const DecodedPicture &decoded, PictureFormat format);

} // namespace fetchmessages
