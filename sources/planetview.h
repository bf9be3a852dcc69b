#pragma once

#include "infolines.h"

#include <QDateTime>
#include <QString>

// The "Sol.Sys." page: views of the Moon and the planets from the JPL Solar
// System Simulator, seen from the Earth (body 399). The simulator draws 800
// pixels across the requested field.

// NAIF code of a target display text ("Moon" 301 .. "Neptune" 899); an
// unknown text raises KorvaneError.
int PlanetBodyCode(const QString &target);

// The request. Date and time are taken as given (the picker's UTC value);
// only its year, month, day, hour and minute are sent.
QString PlanetViewUrl(const QString &target, const QDateTime &utc, const QString &fovText, bool extraBrightness);

// F x 3600 / 800 arc-seconds per pixel.
double PlanetViewScale(const QString &fovText);

InfoLines PlanetViewInfoLines(const QString &target, bool extraBrightness);
