/*
 * Maps a ComboBox11 position to a SOHO picture address and its fixed scale. It also gives the Sun
 * page its date caption and the latest archive time it accepts.
 */
#include "solarimage.h"

#include "korvaneerror.h"
#include "settings.h"

SolarImage SolarImageUrl(int position, const QDate &date)
{
    struct Realtime
    {
        const char *path;
        double scale;
    };
    // Indexed by position minus one, so its order must follow positions 1 to 8 of the data-set
    // list.
    static const Realtime realtime[] = {
        {"/data/realtime/eit_171/1024/latest.jpg", 2.5},
        {"/data/realtime/eit_195/1024/latest.jpg", 2.5},
        {"/data/realtime/eit_284/1024/latest.jpg", 2.5},
        {"/data/realtime/eit_304/1024/latest.jpg", 2.5},
        {"/data/realtime/hmi_igr/1024/latest.jpg", 1.94},
        {"/data/realtime/hmi_mag/1024/latest.jpg", 1.94},
        {"/data/realtime/c2/1024/latest.jpg", 5.0},
        {"/data/realtime/c3/1024/latest.jpg", 12.0},
    };
    const QString server = "https://" + settings().soho;
    if (position == 0) {
        const QString day = QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
        // The day is written as zero-padded year, month and day; e.g. month 3, day 7 ends in
        // 0307.jpg.
        return {server + "/data/synoptic/sunspots_earth/sunspots_1024_" + day + ".jpg", 2.135};
    }
    if (position < 1 || position > 8)
        throw KorvaneError(QStringLiteral("Unknown SOHO data set %1.").arg(position));
    const Realtime &chosen = realtime[position - 1];
    // realTime set here makes the Sun page fetch with RealTime freshness rather than Lasting.
    return {server + QLatin1String(chosen.path), chosen.scale, true};
}

InfoLines SolarInfoLines(const QString &dataSetText)
{
    return {"esa and Nasa", "Sun", "SOHO (Solar and Heliospheric Obervatory)", dataSetText,
            "Credits to esa and NASA SOHO"};
}

SolarDateCaption SolarDateCaptionFor(int position)
{
    if (position == 0)
        return {"UTC", false, true};
    return {"Last Image Only", true, false};
}

QDateTime ClampSolarDate(const QDateTime &picked, const QDateTime &nowLocal)
{
    // E.g. a pick 30 minutes ahead of nowLocal comes back to nowLocal minus one hour, while a pick
    // two hours back stays as it is.
    const QDateTime latest = nowLocal.addSecs(-60 * 60);
    // A pick exactly at the limit is kept, since only a strictly later one is replaced.
    return picked > latest ? latest : picked;
}
