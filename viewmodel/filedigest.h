#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The MD5 of a file's whole content as 32 upper-case hexadecimal digits;
// nullopt when there is no such file or it cannot be read (for the
// catalogue's presence test the same thing: no picture to show).
std::optional<QString> fileMd5(const QString &path);
// The SHA-256 of a file's whole content, 64 lower-case hexadecimal digits
// (a framing plan's name for the user's own file); nullopt as above.
std::optional<QByteArray> fileSha256(const QString &path);
