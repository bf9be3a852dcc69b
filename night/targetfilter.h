#pragma once

#include "targettable.h"

#include <QString>

// The filters of "Targets Tonight": a type (empty: every type), the
// faintest magnitude shown (objects of unknown magnitude pass only when
// the limit is off), the range of the frame the object fills, and the
// fewest hours above the minimum altitude in astronomical darkness.
struct TargetFilter
{
    QString type;
    double faintestMagnitude = 12.0; // "Brightest" in the window: shows objects this bright or brighter
    bool magnitudeLimited = true;
    double fillFromPercent = 15.0;
    double fillToPercent = 100.0;
    double fewestHours = 0.0;

    bool accepts(const TargetRow &row) const;
};

// Fill in percent, as the table shows and the filter compares it.
double fillPercent(const TargetRow &row);
