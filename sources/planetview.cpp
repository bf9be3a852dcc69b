/*
 * Builds the Solar System Simulator request, its scale and its info lines from the Sol.Sys. page's
 * choices. The target text is first mapped to a body code, and an unknown text stops the request
 * with KorvaneError.
 */
#include "planetview.h"

#include "decimaltext.h"
#include "korvaneerror.h"
#include "settings.h"

int PlanetBodyCode(const QString &target)
{
    static const std::pair<const char *, int> bodies[] = {
        {"Moon", 301}, {"Mercury", 199}, {"Venus", 299}, {"Mars", 499},
        {"Jupiter", 599}, {"Saturn", 699}, {"Uranus", 799}, {"Neptune", 899},
    };
    // Exact, case-sensitive match on the display text, as the combo shows it.
    for (const auto &[name, code] : bodies) {
        if (target == QLatin1String(name))
            return code;
    }
    throw KorvaneError(QStringLiteral("Unknown target \"%1\".").arg(target));
}

QString PlanetViewUrl(const QString &target, const QDateTime &utc, const QString &fovText, bool extraBrightness)
{
    const QDate date = utc.date();
    const QTime time = utc.time();
    // The picker value goes out with no zone conversion, zero-padded; e.g. month 3, day 7 gives
    // month=03&day=07.
    QString url = "https://" + settings().solarSystemSimulator + "/cgi-bin/wspace?tbody="
                + QString::number(PlanetBodyCode(target)) + "&vbody=399"
                + QString::asprintf("&month=%02d&day=%02d&year=%04d&hour=%02d&minute=%02d", date.month(),
                                    date.day(), date.year(), time.hour(), time.minute())
                + "&fovmul=1&rfov=" + fovText + "&bfov=50";
    if (extraBrightness)
        url += "&brite=1";
    // showac=1 always ends the query, after the optional brightness flag.
    return url + "&showac=1";
}

double PlanetViewScale(const QString &fovText)
{
    // E.g. a field of 2 gives 2 x 3600 / 800 = 9 arc-seconds per pixel.
    return ParseDecimal(fovText) * 3600 / 800;
}

InfoLines PlanetViewInfoLines(const QString &target, bool extraBrightness)
{
    return {"NASA JPL - Solar System Simulator", target, "Virtual\r\n" + settings().solarSystemSimulatorSite,
            extraBrightness ? "Extra brightness" : "Normal brightness", "Credits to JPL NASA SSS"};
}
