/*
 * Turns the site editor's text into a checked ObservingSite, and turns a site back into text.
 * readSiteFields reads name, latitude, longitude, elevation, time zone and horizon file in that
 * order, stops at the first field that fails with a message naming it, and runs checkSite last.
 * siteFields formats a site so that its text reads back to the same values.
 */
#include "sitefields.h"

#include "numbertext.h"

#include <QTimeZone>

#include <cmath>

namespace {

// The user's locale is tried first and the C locale second, so text typed with a point is still
// read.
std::optional<double> readNumber(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (auto value = numbertext::parse(trimmed, locale))
        return value;
    return numbertext::parse(trimmed, QLocale::c());
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text.trimmed() + QLatin1Char('"');
}

} // namespace

SiteFieldsRead readSiteFields(const SiteFields &fields, const QLocale &locale)
{
    SiteFieldsRead read;
    ObservingSite site;
    site.name = fields.name.trimmed();
    if (site.name.isEmpty()) {
        read.problem = QStringLiteral("Name: a site needs a name.");
        return read;
    }
    // Refuses text that is not an angle, then any value beyond ±limit: a latitude of "100" parses
    // to 100 and fails against 90. The || below stops at latitude, so only one problem is
    // reported.
    const auto angle = [&](const QString &text, const char *field, double limit, double &into) {
        const std::optional<double> value = parseAngleDegrees(text.trimmed());
        if (!value) {
            read.problem = QStringLiteral("%1: %2 is not an angle (decimal degrees such as %3, or d:m:s such as %4).")
                               .arg(QLatin1String(field), quoted(text), numbertext::fixed(48.1372, 4, locale),
                                    QStringLiteral("48:08:14"));
            return false;
        }
        if (!std::isfinite(*value) || std::abs(*value) > limit) {
            read.problem = QStringLiteral("%1: %2 is outside -%3 to %3 degrees.")
                               .arg(QLatin1String(field), quoted(text), QString::number(limit));
            return false;
        }
        into = *value;
        return true;
    };
    if (!angle(fields.latitude, "Latitude", 90, site.latitudeDeg)
        || !angle(fields.longitude, "Longitude", 180, site.longitudeDeg))
        return read;

    const std::optional<double> elevation = readNumber(fields.elevation, locale);
    if (!elevation) {
        read.problem = QStringLiteral("Elevation: %1 is not a number of metres.").arg(quoted(fields.elevation));
        return read;
    }
    // These bounds match checkSite's; they are tested here so that the message names the field and
    // quotes the text as typed.
    if (*elevation < -500 || *elevation > 9000) {
        read.problem = QStringLiteral("Elevation: %1 m is outside -500 to 9000 m.").arg(quoted(fields.elevation));
        return read;
    }
    site.elevationM = *elevation;

    const QByteArray zone = fields.timeZone.trimmed().toUtf8();
    if (zone.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(zone)) {
        read.problem = QStringLiteral("Time zone: %1 is not a time zone this system knows.").arg(quoted(fields.timeZone));
        return read;
    }
    site.timeZoneId = zone;

    site.horizonFile = fields.horizonFile.trimmed();
    if (!site.horizonFile.isEmpty()) {
        QString problem;
        // The horizon file is read at once, so a missing or malformed file is refused while
        // editing, and the profile travels with the site.
        const std::optional<HorizonProfile> horizon = readHorizonFile(site.horizonFile, &problem);
        if (!horizon) {
            read.problem = QStringLiteral("Horizon file: %1").arg(problem);
            return read;
        }
        site.horizon = *horizon;
    }

    // Catches what the field checks above leave open, such as a name longer than 100 characters.
    const QString check = checkSite(site);
    if (!check.isEmpty()) {
        read.problem = check;
        return read;
    }
    read.site = site;
    return read;
}

SiteFields siteFields(const ObservingSite &site, const QLocale &locale)
{
    SiteFields fields;
    fields.name = site.name;
    // The shortest text that reads back as the same number, so that saving
    // unchanged fields changes nothing.
    QLocale plain = locale;
    // Group separators are left out, so an elevation of 1234 is shown without one.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto shortest = [&](double v) { return plain.toString(v, 'f', QLocale::FloatingPointShortest); };
    fields.latitude = shortest(site.latitudeDeg);
    fields.longitude = shortest(site.longitudeDeg);
    fields.elevation = shortest(site.elevationM);
    fields.timeZone = QString::fromUtf8(site.timeZoneId);
    fields.horizonFile = site.horizonFile;
    return fields;
}
