#pragma once

#include "infolines.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The "Sun" page: SOHO picture requests. Position 0 of the data-set list is
// the dated sunspot archive; the others are the latest real-time picture of
// one instrument. Each data set gives its picture a fixed scale.

struct SolarImage
{
    QString url;
    double scaleArcsecPerPixel = 0;
    bool realTime = false; // the latest picture, which changes every few minutes
};

// The request and scale for the data set at `position` of ComboBox11. Only
// position 0 uses `date`. A position outside 0..8 raises KorvaneError.
SolarImage SolarImageUrl(int position, const QDate &date);

// The info lines, written before the request; `dataSetText` is the
// ComboBox11 text.
InfoLines SolarInfoLines(const QString &dataSetText);

// ComboBox11Change: the archive (position 0) uses the date picker, captioned
// "UTC"; the real-time pictures disable it and show "Last Image Only" in
// italics.
struct SolarDateCaption
{
    QString text;
    bool italic = false;
    bool dateEnabled = true;
};
SolarDateCaption SolarDateCaptionFor(int position);

// DateTimePicker4Change: the archive has no picture of the last hour yet,
// so a later choice goes back to `nowLocal` minus 60 minutes; earlier
// choices stay. The window passes the clock's local time.
QDateTime ClampSolarDate(const QDateTime &picked, const QDateTime &nowLocal);
