/*
 * Thin entries that build a FetchRequest for text, a file, a picture or a quiet GET, pass it to
 * fetch, and copy the outcome's body, picture or cache note into the caller's out-parameters. The
 * routines differ only in the request's kind, target file, status handling and how onFailure words
 * or reports a failure.
 */
#include "download.h"

#include "windows1252.h"

#include <QDir>

namespace {

// A non-empty `file` is what makes fetch stream the body into that file instead of memory.
FetchRequest fileRequest(const QString &url, const QString &path, FailureWording wording, const DigestCheck &check)
{
    FetchRequest request;
    request.url = url;
    request.file = path;
    request.digest = check;
    request.onFailure.wording = wording;
    return request;
}

} // namespace

bool DownloadText(const QString &url, QString &text, BodyKind kind)
{
    return DownloadText(textRequest(url, kind), text);
}

bool DownloadText(const FetchRequest &request, QString &text, QString *note)
{
    // Cleared before the fetch so `text` is empty on any failure.
    text.clear();
    const FetchOutcome outcome = fetch(request);
    if (note)
        *note = outcome.cacheNote;
    if (outcome.ok)
        text = windows1252::decode(outcome.body);
    return outcome.ok;
}

bool DownloadFile(const QString &url, const QString &path, const DigestCheck &check)
{
    return fetch(fileRequest(url, path, FailureWording::DownloadingFile, check)).ok;
}

bool DownloadFile(const QString &url, const QString &directory, const QString &fileName,
                  const DigestCheck &check)
{
    // Unlike the single-path overload, this one uses the Downloading wording.
    return fetch(fileRequest(url, QDir(directory).filePath(fileName), FailureWording::Downloading, check)).ok;
}

bool DownloadPicture(const QString &url, QImage &picture)
{
    return DownloadPicture(pictureRequest(url), picture);
}

bool DownloadPicture(const FetchRequest &request, QImage &picture, QString *note)
{
    const FetchOutcome outcome = fetch(request);
    if (note)
        *note = outcome.cacheNote;
    // Assigned only on success, so the caller's picture is left as it was on failure.
    if (outcome.ok)
        picture = outcome.picture;
    return outcome.ok;
}

QImage DownloadGifPicture(const QString &url)
{
    FetchRequest request = pictureRequest(url, PictureFormat::Gif);
    // Lets a non-200 reply's body reach the GIF decoder.
    request.anyStatus = true;
    // Raise makes fetch throw instead of showing a message.
    request.onFailure = {FailureReport::Raise, FailureWording::Bare};
    return fetch(request).picture;
}

QuietDownload DownloadQuietly(const QString &url, BodyKind kind)
{
    FetchRequest request = textRequest(url, kind);
    request.onFailure.report = FailureReport::Quiet;
    return fetch(request);
}
