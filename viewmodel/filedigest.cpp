/*
 * Hashes a file's whole content with QCryptographicHash and returns hexadecimal text: fileMd5
 * upper-cases it into a QString, fileSha256 keeps it lower-case as bytes.
 */
#include "filedigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {
std::optional<QByteArray> fileDigest(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    // Directories and other non-regular paths give nullopt before any open.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(algorithm);
    // A read failure part way gives nullopt, not a partial digest.
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}
} // namespace

std::optional<QString> fileMd5(const QString &path)
{
    const std::optional<QByteArray> digest = fileDigest(path, QCryptographicHash::Md5);
    return digest ? std::optional<QString>(QString::fromLatin1(digest->toUpper())) : std::nullopt;
}

std::optional<QByteArray> fileSha256(const QString &path)
{
    return fileDigest(path, QCryptographicHash::Sha256);
}
