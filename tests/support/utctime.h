#pragma once

#include <QDateTime>

// A moment given in UTC, as the tests write their fixed dates.
inline QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}
