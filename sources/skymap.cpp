/*
 * Turns the Sky Maps page's choices into a Your Sky query, its scale and its info lines.
 * SkyMapOptions runs first, because its text becomes SkyMapRequest::options, which SkyMapUrl
 * appends after the field of view. A field position outside 0..9, or a field text that does not
 * parse, stops the click with KorvaneError.
 */
#include "skymap.h"

#include "decimaltext.h"
#include "korvaneerror.h"
#include "numbertext.h"
#include "settings.h"

#include <cmath>

QString SkyMapOptions(const QList<bool> &checked, int fovPosition)
{
    static const char *const limitingMagnitudes[] = {"11.0", "10.5", "10.0", "9.5", "9.0",
                                                     "8.5",  "8.0",  "7.5",  "7.0", "5.0"};
    // Checked before the table lookup, which has exactly ten entries.
    if (fovPosition < 0 || fovPosition > 9)
        throw KorvaneError(QStringLiteral("Unknown sky-map field of view %1.").arg(fovPosition));
    // A shorter list counts its missing options as unchecked, so an empty list gives only the
    // limiting magnitude.
    const auto on = [&](int option) { return option < checked.size() && checked[option]; };
    const int p = fovPosition;

    QString part;
    if (on(0))
        part += "&coords=on";
    if (on(1))
        part += "&moonp=on";
    // Positions 0 to 4 show deep-sky objects down to magnitude 12, the wider fields only to 9.
    if (on(2))
        part += p <= 4 ? "&deep=on&deepm=12.0" : "&deep=on&deepm=9.0";
    if (on(3))
        part += "&consto=on";
    if (on(4))
        part += "&constn=on";
    if (on(5))
        part += "&constb=on";
    // Always sent, whatever is checked; e.g. position 3 gives &limag=9.5.
    part += "&limag=" + QLatin1String(limitingMagnitudes[p]);
    if (on(6))
        part += p <= 2 ? "&starn=on&starnm=6.0" : "&starn=on&starnm=3.0";
    if (on(7))
        part += p <= 3 ? "&starb=on&starbm=8.0" : "&starb=on&starbm=6.0";
    if (on(8))
        part += p <= 2 ? "&showmb=-1.5&showmd=7.0" : "&showmb=-1.5&showmd=5.0";
    if (on(9))
        part += "&flip=on";
    return part;
}

QString SkyMapUrl(const SkyMapRequest &request)
{
    const QDate date = request.utc.date();
    const QTime time = request.utc.time();
    // The declination goes out as its absolute value, with the sign carried by ns; e.g. -12.5
    // gives lat=12.50&ns=South.
    return "https://" + settings().yourSky + "/cgi-bin/Yourtel?date=1&utc="
         + QString::asprintf("%04d%%2F%02d%%2F%02d+%02d%%3A%02d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute())
         + "%3A00&jd=2450859.37154&lon=" + FormatFixedPoint(request.raHours, 2)
         + "h&lat=" + FormatFixedPoint(std::fabs(request.decDeg), 2)
         + "&ns=" + (request.decDeg < 0 ? "South" : "North")
         + "&fov=" + request.fovText + "%25B0" + request.options
         + "&imgsize=1024&dynimg=y&fontscale=1.0&scheme=" + QString::number(request.schemePosition)
         + "&elements=";
}

double SkyMapScale(const QString &fovText, const QLocale &locale)
{
    const auto fov = numbertext::parse(fovText, locale);
    if (!fov)
        throw KorvaneError(QStringLiteral("'%1' is not a valid floating point value").arg(fovText));
    // E.g. a field of 10 gives 10 x 3600 / 1024, about 35.16 arc-seconds per pixel.
    return *fov * 3600 / 1024;
}

InfoLines SkyMapInfoLines()
{
    const Settings &s = settings();
    return {"Fourmilab \"Your Sky\" by " + s.yourSkyAuthor + " ", "Sky Map", QString(), QString(),
            "Images Taken from\r\n" + s.yourSkyScript};
}
