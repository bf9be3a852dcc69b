/*
 * Names a file's content from its leading bytes, and a path's type on disk via stat. ofBytes tests
 * fixed prefixes in order and returns the first match. The HTML test comes last and ignores case
 * and leading whitespace. headOf checks the disk type before opening, so that a pipe or device is
 * never read.
 */
#include "filekind.h"

#include <QFile>

#include <sys/stat.h>

namespace filekind {

Kind ofBytes(const QByteArray &head)
{
    // Signatures are wrapped with an explicit length, so prefixes containing NUL bytes are
    // compared in full rather than stopping at the first NUL.
    const auto starts = [&head](const char *signature, qsizetype size) {
        return head.startsWith(QByteArray::fromRawData(signature, size));
    };
    if (head.isEmpty())
        return Kind::Empty;
    if (head.startsWith("SIMPLE  ="))
        return Kind::Fits;
    if (starts("\x1f\x8b", 2))
        return Kind::Gzip;
    if (starts("\x1f\x9d", 2) || starts("\x1f\x1e", 2) || starts("\x1f\xa0", 2))
        return Kind::UnixCompress;
    if (head.startsWith("BZh"))
        return Kind::Bzip2;
    if (starts("PK\x03\x04", 4))
        return Kind::Zip;
    if (starts("\xff\xd8\xff", 3))
        return Kind::Jpeg;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return Kind::Tiff;
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return Kind::Gif;
    if (head.startsWith("%PDF-"))
        return Kind::Pdf;
    // After trimming, 15 lowercased bytes are enough to hold "<!doctype html".
    const QByteArray text = head.trimmed().left(15).toLower();
    if (text.startsWith("<!doctype html") || text.startsWith("<html"))
        return Kind::Html;
    return Kind::Unknown;
}

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("nothing");
    case Kind::Fits:
        return QStringLiteral("a FITS file");
    case Kind::Gzip:
        return QStringLiteral("gzip-compressed data");
    case Kind::UnixCompress:
        return QStringLiteral("data compressed by compress or pack (.Z, .z)");
    case Kind::Bzip2:
        return QStringLiteral("bzip2-compressed data");
    case Kind::Zip:
        return QStringLiteral("a Zip archive");
    case Kind::Jpeg:
        return QStringLiteral("a JPEG picture");
    case Kind::Png:
        return QStringLiteral("a PNG picture");
    case Kind::Tiff:
        return QStringLiteral("a TIFF picture");
    case Kind::Gif:
        return QStringLiteral("a GIF picture");
    case Kind::Pdf:
        return QStringLiteral("a PDF document");
    case Kind::Html:
        return QStringLiteral("a web page (HTML)");
    // Unknown yields an empty string, so callers can leave out the description.
    case Kind::Unknown:
        break;
    }
    return {};
}

QString notARegularFile(const QString &path)
{
    struct stat status;
    // A failed stat (such as a missing path) and a regular file both give an empty result.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket");
    // Any remaining non-regular type gets this generic description.
    return QStringLiteral("no regular file");
}

QByteArray headOf(const QString &path, qint64 bytes)
{
    // Non-regular paths return empty before any open that could block.
    if (!notARegularFile(path).isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(bytes);
}

} // namespace filekind
