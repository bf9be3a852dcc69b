#pragma once

#include <QDateTime>

#include <functional>

// The clock of the source pages: the local date-time now, with its offset
// from UTC. Only the pages read it; the request builders take the picker
// values. Tests give a fixed instant.
using LocalClock = std::function<QDateTime()>;

LocalClock systemClock();

// The pickers hold a plain wall-clock value, labelled UTC so that no zone
// rule shifts it. `utcPickerValue` is the UTC wall clock of an instant;
// `wallClockValue` the instant's own wall clock taken as such a value.
QDateTime utcPickerValue(const QDateTime &instant);
QDateTime wallClockValue(const QDateTime &instant);
