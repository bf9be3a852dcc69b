/*
 * Supplies the system clock and turns instants into the UTC-labelled wall-clock values the date
 * pickers hold.
 */
#include "pageclock.h"

LocalClock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

QDateTime utcPickerValue(const QDateTime &instant)
{
    return instant.toUTC();
}

QDateTime wallClockValue(const QDateTime &instant)
{
    return QDateTime(instant.date(), instant.time(), Qt::UTC);
}
