#pragma once

#include <QString>

#include <optional>

// Sky positions and camera angles as observers type them into a mount or a
// capture program. Always with a point and these separators, whatever the
// user's locale, since the texts travel to other programs.
namespace sexagesimal {

// "05:34:31.9": hours, minutes and seconds to a tenth, from degrees. The
// carries are made on the rounded total (59.96 s is the next minute), and
// 23:59:59.96 is 00:00:00.0.
QString raText(double raDeg);

// "+22:00:52", "-05:23:28": always a sign; a position a hair south of the
// equator that rounds to zero keeps its "-". Whole arc-seconds.
QString decText(double decDeg);

// "30.0": a camera angle in degrees with one decimal, 0.0 to 359.9.
QString angleText(double angleDeg);

// The angle brought into 0 <= a < 360 and rounded to a tenth of a degree,
// the step of the angle control (359.96 is 0.0).
double normalisedAngle(double angleDeg);

// The texts above read back, exactly in their own form (two-digit fields,
// minutes and seconds below 60, hours below 24, at most 90 degrees); nullopt
// for anything else.
std::optional<double> parseRa(const QString &text);
std::optional<double> parseDec(const QString &text);
std::optional<double> parseAngle(const QString &text);

} // namespace sexagesimal
