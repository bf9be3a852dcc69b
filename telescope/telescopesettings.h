#pragma once

#include "rotatorangle.h"

#include <QString>

#include <map>

// What the telescope window remembers: the INDI server last used and each
// rotator's calibration, in "telescope.ini" in the user's data folder:
//   [Server] Host=127.0.0.1, Port=7624
//   [Rotator <device name>] Offset=12.5, Reverse=1
inline constexpr char TelescopeSettingsFileName[] = "telescope.ini";

struct TelescopeSettings
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 7624;
    std::map<QString, rotatorangle::Calibration> rotators;

    // A missing, unreadable or malformed file (or key) gives the defaults:
    // none of it is worth refusing the window for. Read at most 256 KB.
    // Rotators' calibrations are read one by one, `calibration`.
    static TelescopeSettings read(const QString &path);
    // The calibration kept for a rotator: this object's when it holds one,
    // else the file's, else none (offset 0, not reversed).
    rotatorangle::Calibration calibration(const QString &path, const QString &device) const;
    // Changes only these keys' lines; through a temporary file. Raises
    // KorvaneError.
    void write(const QString &path) const;
};
