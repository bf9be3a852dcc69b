#pragma once

// Helpers shared by the fuzz targets: a scratch folder for parsers that read
// files, and a check that stops the run with a message when a property fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

// Aborts (so libFuzzer saves the input) when a property does not hold.
inline void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// One scratch folder for the whole run; each input is written over the same file.
inline QString scratchFile(const QString &name)
{
    static QTemporaryDir dir;
    return QDir(dir.path()).filePath(name);
}

inline QString writeScratch(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = scratchFile(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file opens");
    require(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size), "scratch file written");
    return path;
}

inline QByteArray readScratch(const QString &path)
{
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "scratch file reads");
    return file.readAll();
}

// Qt's text layout needs a GUI application; the offscreen platform serves.
inline void useOffscreenPlatform()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace fuzzsupport
