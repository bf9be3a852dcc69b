#pragma once

#include <QByteArray>
#include <QString>

// What a file holds, told from its first bytes and its type on disk, so that
// a refused file is named for what it is ("a JPEG picture", "a named pipe")
// rather than only for what it is not.
namespace filekind {

enum class Kind {
    Empty,
    Fits,
    Gzip,
    UnixCompress, // compress (.Z) and pack (.z)
    Bzip2,
    Zip,
    Jpeg,
    Png,
    Tiff,
    Gif,
    Pdf,
    Html,
    Unknown,
};

// The kind whose signature `head` (the file's first bytes) starts with.
Kind ofBytes(const QByteArray &head);

// "a JPEG picture", "gzip-compressed data", ...; empty for Unknown.
QString describe(Kind kind);

// For a path that exists but is no regular file: "a named pipe", "a
// folder", "a device", "a socket" (reading a pipe or a device would block or
// never end); empty for a regular file or a path that does not exist.
QString notARegularFile(const QString &path);

// Up to `bytes` bytes from the start of a regular file; empty when it
// cannot be read.
QByteArray headOf(const QString &path, qint64 bytes = 64);

} // namespace filekind
