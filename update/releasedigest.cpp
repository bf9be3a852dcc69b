/*
 * parseSha256File accepts a digest only when the first 64 characters, lowercased, are hex digits
 * followed by whitespace or the end. CheckReleaseArchive fetches the digest quietly and returns
 * Unpublished only for a transferred 404. Every other failure becomes one "Error downloading"
 * message and returns Failed.
 */
#include "releasedigest.h"

#include "dialogs.h"
#include "download.h"

#include <QCryptographicHash>
#include <QFile>

std::optional<QByteArray> parseSha256File(const QByteArray &text)
{
    constexpr int HexDigits = 64;
    // Text shorter than 64 bytes, including empty text, yields no digest.
    if (text.size() < HexDigits)
        return std::nullopt;
    // The digest is lowercased before checking, so upper-case hex is accepted and returned in
    // lower case.
    const QByteArray digest = text.left(HexDigits).toLower();
    for (const char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    }
    // Exactly 64 characters is accepted. Otherwise the 65th must be a space, tab, CR or LF.
    if (text.size() > HexDigits && !QByteArrayView(" \t\r\n").contains(text[HexDigits]))
        return std::nullopt;
    return digest;
}

ArchiveCheck CheckReleaseArchive(const QString &digestUrl, const QString &archiveName,
                                 const QByteArray &archiveSha256)
{
    const QuietDownload reply = DownloadQuietly(digestUrl, BodyKind::ReleaseDigest);
    // A 404 means "unpublished" only if the transfer itself completed. A failed transfer is
    // handled below as an error.
    if (reply.transferred && reply.status == 404)
        return ArchiveCheck::Unpublished;

    QString problem;
    if (!reply.transferred) {
        problem = reply.errorText;
    } else if (reply.status != 200) {
        problem = QStringLiteral("SHA-256 digest not available: ") + reply.reason;
    } else if (const std::optional<QByteArray> expected = parseSha256File(reply.body); !expected) {
        problem = QStringLiteral("the SHA-256 digest file is not readable");
    } else if (archiveSha256.toLower() != *expected) {
        problem = archiveName + QStringLiteral(" does not match its SHA-256 digest");
    } else {
        return ArchiveCheck::Verified;
    }
    dialogs().message(QStringLiteral("Error downloading : ") + problem);
    return ArchiveCheck::Failed;
}
