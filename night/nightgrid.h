#pragma once

// The sky of one night, sampled once: what NightPlan's curves and the
// target table share. Only this module's sources include it.

#include "ephemeris.h"

#include <vector>

struct NightGrid
{
    ObservingSite site;
    ephemeris::Moment windowStart; // UTC noon of the night's date, local time
    double stepSeconds = 300;
    double windowSeconds = 0;      // noon to noon (23, 24 or 25 hours)

    // One frame per step from the window's start; the last at its end.
    std::vector<double> offsets;   // seconds from the window's start
    std::vector<ephemeris::Frame> frames;
    std::vector<double> sunGeometricDeg;
    // Per step interval i (offsets[i] .. offsets[i+1]): the part in
    // astronomical darkness, seconds from the window's start; empty when
    // darkFrom >= darkTo.
    std::vector<double> darkFrom, darkTo;

    ephemeris::Frame midnight;          // at local midnight
    ephemeris::Apparent moonAtMidnight; // topocentric

    double sinLatitude = 0, cosLatitude = 1;
    // The Earth rotation angle plus longitude at the window's start (rad),
    // and its rate (rad per second of UT1).
    double eralAtStart = 0;
    static constexpr double EraRate = 2.0 * 3.14159265358979323846 * 1.00273781191135448 / 86400.0;

    double midnightOffset = 0; // seconds from the window's start
};
