#pragma once

#include "infolines.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

// The "Sky Maps" page: Fourmilab Your Sky star maps, 1024 pixels wide. The
// query keeps the service's own escapes ("%2F", "%3A", "%25B0") as fixed
// text; the level of detail follows the field of view's list position.

// The option part of the query. `checked` holds the ten CheckListBox1 states
// in list order (missing entries count as unchecked); `fovPosition` is the
// ComboBox9 position, 0 ("5") to 9 ("50"); outside that range KorvaneError.
QString SkyMapOptions(const QList<bool> &checked, int fovPosition);

struct SkyMapRequest
{
    QDateTime utc;          // DateTimePicker3, sent as given to the minute
    double raHours = 0;     // NumberBox3
    double decDeg = 0;      // NumberBox4
    QString fovText;        // ComboBox9 text
    QString options;        // SkyMapOptions(...)
    int schemePosition = 0; // ComboBox1 position
};

QString SkyMapUrl(const SkyMapRequest &request);

// F x 3600 / 1024 arc-seconds per pixel, F read in `locale`.
double SkyMapScale(const QString &fovText, const QLocale &locale = QLocale());

InfoLines SkyMapInfoLines();
