#pragma once

#include <QString>

// A configuration: the sensor (by model name), the binning factor and the
// telescope, kept in INI files.
//
//   [Sensore]
//   Modello=TC-211
//   Binning=1
//   [Telescopio]
//   Focale=1409
//   Apertura=400
struct Configuration
{
    QString model = QStringLiteral("TC-211");
    int binning = 1;
    double focalLength = 1409; // mm
    double aperture = 400;     // mm
};

namespace configuration {

inline constexpr const char *DefaultFileName = "_Default.ini";

// Appends ".ini" unless the name already ends in ".ini" in any letter case:
// "set.Ini" stays, "set" and "set.txt" get ".ini".
QString withIniExtension(const QString &name);

// The program folder joined with `name`, or `name` as it is.
QString resolvePath(const QString &name, bool inProgramFolder, const QString &programFolder);

// Missing file, key or unreadable value: the default of that value.
// Focal length and aperture come back as the window's fields hold them,
// 1 to 40000 and 1 to 2000; the binning comes back as written, for the
// stepper to take within its limits. Numbers are read in the user's
// locale; an integer written "0x..." is hexadecimal.
Configuration read(const QString &path);

// Writes the four keys into the file, keeping its other sections and keys.
// A file that cannot be written raises KorvaneError naming it.
void write(const QString &path, const Configuration &value);

} // namespace configuration
