#pragma once

#include <QImage>
#include <QString>

// The download routines: every network access of the program is one GET
// made by one of these. Each routine reports its own failure in a message
// box (through the dialogs seam) and returns OK: false on any failure, true
// only at the end of a success.
//
// Each request reports to the installed DownloadObserver (the program's
// progress dialog with Cancel). Redirects are followed (at most 5, only to
// http and https, never from HTTPS down to HTTP), time-outs are 60 s, TLS
// certificates are checked, and a body cut short of its Content-Length or
// of its last chunk is a failed transfer.

// Body decoded as Windows-1252 into `text` (empty on failure).
// Messages: "Error: " + reason phrase, "Error downloading : " + error text.
bool DownloadText(const QString &url, QString &text);

// Body into the file `path` through a temporary file in the same folder
// that replaces the target only after a complete 200 reply. A folder that
// does not exist or cannot be written fails before any request is sent.
// Messages: "Error: " + reason phrase, "Error downloading file: " + error text.
bool DownloadFile(const QString &url, const QString &path);

// The same into `directory` joined with `fileName` by the platform's
// separator. Error message prefix "Error downloading : ".
bool DownloadFile(const QString &url, const QString &directory, const QString &fileName);

// Body decoded as JPEG into `picture`, which is left as it was on failure.
// Messages: "Error: " + reason phrase, "Error loading image: " + error text.
bool DownloadPicture(const QString &url, QImage &picture);

// Body decoded as GIF whatever the status. Shows nothing: a network or
// decoding error raises KorvaneError to the caller.
QImage DownloadGifPicture(const QString &url);

// One GET that shows nothing, for a file the server may not have: the body
// of a 200 reply; the status and reason phrase of another; or, when the
// transfer itself failed, the error text.
struct QuietDownload
{
    bool transferred = false; // a reply arrived whole
    int status = 0;
    QString reason;
    QString errorText;
    QByteArray body; // of a 200 reply only
};
QuietDownload DownloadQuietly(const QString &url);

namespace download {
// The time-out of each phase, 60000 ms; tests shorten it.
void setTimeoutMs(int milliseconds);
int timeoutMs();
}
