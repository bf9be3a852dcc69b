#pragma once

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

// An observing site and its horizon. Longitude is east positive; the time
// zone is an IANA name that QTimeZone knows.
struct HorizonPoint
{
    double azimuthDeg = 0.0;  // 0 north, 90 east, [0, 360)
    double altitudeDeg = 0.0; // -90 .. 90
};

// Altitude of the local horizon by azimuth: linear between the points,
// wrapped at 360. Empty: a flat horizon at 0 degrees.
class HorizonProfile
{
public:
    HorizonProfile() = default;
    explicit HorizonProfile(std::vector<HorizonPoint> points); // sorted here

    bool isFlat() const { return m_points.empty(); }
    double altitudeAt(double azimuthDeg) const;
    const std::vector<HorizonPoint> &points() const { return m_points; }

private:
    std::vector<HorizonPoint> m_points;
};

// The result of reading a text the user wrote: a value, or the reason with
// the line it is on (1-based; 0 when not tied to a line).
struct ParseProblem
{
    int line = 0;
    QString reason;
};

// A horizon file: `azimuth altitude` pairs in degrees, one per line,
// '#' starts a comment, blank lines allowed. Azimuths out of order are
// accepted and sorted. At most 10,000 points; a binary file, a malformed
// line or a value out of range is refused with its line.
struct HorizonParse
{
    std::optional<HorizonProfile> profile;
    ParseProblem problem;
};
HorizonParse parseHorizon(QByteArrayView text);

// Reads and parses a horizon file (at most 1 MB). nullopt when it cannot be
// used, with `problem` set to "<file>, line <n>: <reason>".
std::optional<HorizonProfile> readHorizonFile(const QString &path, QString *problem = nullptr);

struct ObservingSite
{
    QString name;
    double latitudeDeg = 0.0;   // -90 .. 90
    double longitudeDeg = 0.0;  // -180 .. 180, east positive
    double elevationM = 0.0;    // -500 .. 9000
    QByteArray timeZoneId;      // IANA name
    QString horizonFile;        // optional; path of the horizon text
    HorizonProfile horizon;     // read from horizonFile when the site is loaded

    QTimeZone timeZone() const { return QTimeZone(timeZoneId); }
};

// Angles typed by the user: decimal degrees ("48.1372", "-11,58") or
// d:m:s ("48:08:14", "-11 34 48", "48°08'14\""). nullopt when not an angle.
std::optional<double> parseAngleDegrees(const QString &text);

// Checks one site's fields; empty when it is usable, else what is wrong.
QString checkSite(const ObservingSite &site);

// Every site the user keeps, and which one is current. Stored in
// "sites.ini" in the user's data folder through the INI reader: one
// section per site ([Site1], [Site2], ...) and [Sites] Current=<n>.
inline constexpr char SitesFileName[] = "sites.ini";

struct SiteList
{
    std::vector<ObservingSite> sites;
    int current = -1; // index into sites, -1 when there is none

    const ObservingSite *currentSite() const;
};

struct SiteListRead
{
    SiteList list;
    // The first problem met, naming the file and line; the list is then
    // left empty (nothing half-read is used).
    QString problem;
};
SiteListRead readSiteList(const QString &sitesFile);

// Written through a temporary file and replaced only when complete.
// Raises KorvaneError with the user's text on failure.
void writeSiteList(const QString &sitesFile, const SiteList &list);
