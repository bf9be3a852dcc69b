#pragma once

#include "filedigest.h" // fileSha256, for the archive fetched

#include <QByteArray>
#include <QString>

#include <optional>

// The release archive comes over plain HTTP; its SHA-256, which tools/publish
// writes next to it as "<archive>.sha256" ("<64 hex digits>  <archive>"),
// comes over HTTPS from the same server and vouches for it.

// The digest of a ".sha256" file in lower-case hex, or none when the text
// does not start with 64 hex digits followed by a blank or the end.
std::optional<QByteArray> parseSha256File(const QByteArray &text);


enum class ArchiveCheck {
    Verified,    // the digest was there and matches
    Unpublished, // the server has no digest (404): nothing to check against
    Failed,      // reported in a message box
};

// Fetches `digestUrl` and checks the downloaded archive `archiveName`, whose
// SHA-256 is `archiveSha256` (lower-case hex), against it. It runs while the
// archive is still a temporary file, so a failed check leaves the folder as
// it was, a copy of the same name the user already had included. Only a 404
// counts as no digest; any other failure to get a readable digest (a broken
// transfer, a refused certificate, another status) fails the check, since
// on the way it may be exactly what hides a changed archive. A failure
// shows "Error downloading : " + why.
ArchiveCheck CheckReleaseArchive(const QString &digestUrl, const QString &archiveName,
                                 const QByteArray &archiveSha256);
