/*
 * Reads and writes the telescope window's settings file through IniDocument. Every access first
 * loads at most MaxFileBytes; a file that cannot be opened or is larger than that is treated as
 * empty. Reads fall back to defaults key by key. Writes set only the server keys and the rotators
 * held in memory, over whatever the loaded document already had.
 */
#include "telescopesettings.h"

#include "inidocument.h"
#include "savefile.h"

#include <QFile>

#include <cmath>

namespace {

constexpr qint64 MaxFileBytes = 256 * 1024;

// Device names come from the server. Writing "Rot]A" as is would end the section name early, so it
// is stored under "Rotator Rot)A". Names that differ only in these characters share one section.
QByteArray rotatorSection(const QString &device)
{
    // Section names end at the first ']' and live on one line.
    QString name = device;
    name.replace(QLatin1Char(']'), QLatin1Char(')')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return "Rotator " + name.toUtf8();
}

QByteArray readAtMost(const QString &path)
{
    QFile file(path);
    // The size is checked before reading, so an oversized file yields nothing rather than a
    // cut-off part.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    return file.read(MaxFileBytes);
}

} // namespace

TelescopeSettings TelescopeSettings::read(const QString &path)
{
    TelescopeSettings s;
    const IniDocument ini(readAtMost(path));
    // A blank or whitespace-only host leaves the default 127.0.0.1.
    if (const auto host = ini.value("Server", "Host"); host && !host->trimmed().isEmpty())
        s.host = QString::fromUtf8(host->trimmed());
    if (const auto port = ini.value("Server", "Port")) {
        bool ok = false;
        const uint value = port->toUInt(&ok);
        // Port 0 and values above 65535 are refused. For example, "70000" parses but leaves 7624.
        if (ok && value > 0 && value < 65536)
            s.port = static_cast<quint16>(value);
    }
    return s;
}

rotatorangle::Calibration TelescopeSettings::calibration(const QString &path, const QString &device) const
{
    // A calibration edited in this session wins over the file's, and the file is not read at all.
    if (const auto held = rotators.find(device); held != rotators.end())
        return held->second;
    rotatorangle::Calibration c;
    const IniDocument ini(readAtMost(path));
    const QByteArray section = rotatorSection(device);
    if (const auto offset = ini.value(section, "Offset")) {
        bool ok = false;
        const double value = offset->trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            c.offsetDeg = rotatorangle::wrap(value);
    }
    if (const auto reverse = ini.value(section, "Reverse"))
        c.reversed = reverse->trimmed() == "1";
    return c;
}

void TelescopeSettings::write(const QString &path) const
{
    IniDocument ini(readAtMost(path));
    ini.setValue("Server", "Host", host.toUtf8());
    ini.setValue("Server", "Port", QByteArray::number(port));
    for (const auto &[device, calibration] : rotators) {
        const QByteArray section = rotatorSection(device);
        // Ten significant digits keep a typed offset such as 12.5 exactly as it was entered.
        ini.setValue(section, "Offset", QByteArray::number(calibration.offsetDeg, 'g', 10));
        ini.setValue(section, "Reverse", calibration.reversed ? "1" : "0");
    }
    writeFileAtomically(path, ini.content());
}
