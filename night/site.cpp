/*
 * Reads, checks and writes observing sites and their horizon profiles. Horizon text goes through
 * parseHorizon into a sorted HorizonProfile whose altitudeAt interpolates around the circle, and
 * sites.ini goes through IniDocument into a SiteList in readSiteList, which also reads each site's
 * horizon file. checkSite holds the rules for a site's fields; the reader, the writer and the
 * editor's fields all apply it. Read problems come back as text naming the file and line, while
 * writeSiteList throws KorvaneError.
 */
#include "site.h"

#include "inidocument.h"
#include "korvaneerror.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringConverter>

#include <algorithm>
#include <cmath>

namespace {

// Horizon files users keep hold a few hundred points; anything far larger is
// not one.
constexpr int MaxHorizonPoints = 10000;
// The messages that report these caps spell out 1 MB and 10,000 in words, so they must change
// along with these values.
constexpr qint64 MaxHorizonBytes = 1024 * 1024;
constexpr qint64 MaxSitesBytes = 1024 * 1024;
constexpr int MaxSites = 1000;
constexpr int MaxNameLength = 100;

// Folds any finite angle into [0, 360): -90 gives 270 and 450 gives 90. A tiny negative input can
// round to exactly 360.0 once 360 is added, and the second test turns that into 0.
double wrap360(double deg)
{
    double a = std::fmod(deg, 360.0);
    if (a < 0)
        a += 360.0;
    if (a >= 360.0)
        a = 0.0;
    return a;
}

// A number as files write it: a point for decimals, finite.
std::optional<double> fileNumber(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QByteArray(text.data(), text.size()).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool isText(QByteArrayView bytes)
{
    // A NUL byte or invalid UTF-8 marks the data as binary; only the decoder's error state is
    // used, not the decoded text.
    if (bytes.contains('\0'))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString shown(QByteArrayView bytes)
{
    // Quotes at most 40 bytes of the offending value so that a long line cannot flood the message.
    QString text = QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 40)));
    if (bytes.size() > 40)
        text += QStringLiteral("...");
    return text;
}

} // namespace

// Wrapping before sorting puts an azimuth of 360 at 0 in the order; stable_sort keeps points of
// equal azimuth in file order.
HorizonProfile::HorizonProfile(std::vector<HorizonPoint> points)
    : m_points(std::move(points))
{
    for (HorizonPoint &p : m_points)
        p.azimuthDeg = wrap360(p.azimuthDeg);
    std::stable_sort(m_points.begin(), m_points.end(),
                     [](const HorizonPoint &a, const HorizonPoint &b) { return a.azimuthDeg < b.azimuthDeg; });
}

double HorizonProfile::altitudeAt(double azimuthDeg) const
{
    // No points gives a flat horizon at 0, and a single point gives a level horizon at its
    // altitude, so interpolation always has two points.
    if (m_points.empty())
        return 0.0;
    if (m_points.size() == 1)
        return m_points.front().altitudeDeg;
    const double az = wrap360(azimuthDeg);
    // The first point at or beyond az; between the last and the first the
    // profile wraps through 360.
    const auto next = std::lower_bound(m_points.begin(), m_points.end(), az,
                                       [](const HorizonPoint &p, double a) { return p.azimuthDeg < a; });
    // b is the first point at or beyond az and a the one before it, both wrapping around the ends.
    // With points 10° (20) and 350° (10) and az 0: b is 10°, a is 350°, span -340 becomes 20,
    // along -350 becomes 10, and the result is 10 + 10 * 10 / 20 = 15.
    const HorizonPoint &b = next == m_points.end() ? m_points.front() : *next;
    const HorizonPoint &a = next == m_points.begin() ? m_points.back() : *(next - 1);
    double span = b.azimuthDeg - a.azimuthDeg;
    double along = az - a.azimuthDeg;
    if (span <= 0)
        span += 360.0;
    if (along < 0)
        along += 360.0;
    // along equal to span means az lies exactly on b, so b's altitude is returned without
    // dividing.
    if (span <= 0 || span > 360.0 || along >= span)
        return b.altitudeDeg;
    return a.altitudeDeg + (b.altitudeDeg - a.altitudeDeg) * along / span;
}

HorizonParse parseHorizon(QByteArrayView text)
{
    HorizonParse result;
    if (text.size() > MaxHorizonBytes) {
        result.problem = {0, QStringLiteral("The file is larger than 1 MB; a horizon file holds at most 10,000 points.")};
        return result;
    }
    if (!isText(text)) {
        result.problem = {0, QStringLiteral("The file is not a text file.")};
        return result;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    std::vector<HorizonPoint> points;
    int lineNumber = 0;
    qsizetype start = 0;
    // The <= lets a last line without a line end be read; an empty text yields one blank line and
    // then a flat profile.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        ++lineNumber;
        QByteArrayView line = text.sliced(start, end - start);
        // CR LF is one line end.
        start = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        if (const qsizetype hash = line.indexOf('#'); hash >= 0)
            line = line.first(hash);
        const QString lineText = QString::fromUtf8(line).trimmed();
        if (lineText.isEmpty())
            continue;
        // Any run of whitespace, commas or semicolons separates the fields, so a comma is never a
        // decimal mark in a horizon file.
        const QStringList fields = lineText.split(separators, Qt::SkipEmptyParts);
        if (fields.size() != 2) {
            result.problem = {lineNumber, QStringLiteral("Expected an azimuth and an altitude in degrees, found \"%1\".")
                                              .arg(shown(line))};
            return result;
        }
        const auto az = fileNumber(fields[0].toUtf8());
        const auto alt = fileNumber(fields[1].toUtf8());
        if (!az || !alt) {
            result.problem = {lineNumber, QStringLiteral("\"%1\" is not a pair of numbers.").arg(shown(line))};
            return result;
        }
        // 360 is accepted here and folded to 0 when the profile is built.
        if (*az < 0 || *az > 360) {
            result.problem = {lineNumber, QStringLiteral("The azimuth %1 is outside 0 to 360 degrees.").arg(fields[0])};
            return result;
        }
        if (*alt < -90 || *alt > 90) {
            result.problem = {lineNumber, QStringLiteral("The altitude %1 is outside -90 to 90 degrees.").arg(fields[1])};
            return result;
        }
        // The count is tested before the push, so the line that holds the 10,001st point is the
        // one reported.
        if (int(points.size()) == MaxHorizonPoints) {
            result.problem = {lineNumber, QStringLiteral("The file has more than 10,000 points.")};
            return result;
        }
        points.push_back({*az, *alt});
        if (end >= text.size())
            break;
    }
    // This is reached only when no problem was found, so profile is set exactly when there is no
    // reason; a file that holds only comments gives a flat profile.
    result.profile = HorizonProfile(std::move(points));
    return result;
}

std::optional<double> parseAngleDegrees(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    double sign = 1.0;
    // A hemisphere letter at the end: N and E positive, S and W negative.
    const QChar last = text.back().toUpper();
    bool hemisphere = false;
    if (last == u'N' || last == u'E' || last == u'S' || last == u'W') {
        hemisphere = true;
        if (last == u'S' || last == u'W')
            sign = -1.0;
        text.chop(1);
        text = text.trimmed();
    }
    // U+2212, the typographic minus, counts as a minus sign; a leading plus only removes itself.
    if (text.startsWith(u'-') || text.startsWith(u'+') || text.startsWith(QChar(0x2212))) {
        if (hemisphere)
            return std::nullopt; // "-10 S" is ambiguous
        if (text.front() != u'+')
            sign = -1.0;
        text = text.mid(1).trimmed();
    }
    // Degrees, minutes and seconds separated by ':', spaces or their marks.
    static const QRegularExpression parts(QStringLiteral("^\\s*(\\d+(?:[.,]\\d*)?)\\s*(?:[:°d\\s]\\s*(\\d+(?:[.,]\\d*)?)\\s*(?:[:'′m\\s]\\s*(\\d+(?:[.,]\\d*)?)\\s*(?:[\"″s]|'')?)?['′m]?)?\\s*[°d]?\\s*$"));
    const QRegularExpressionMatch m = parts.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [](QString field) -> std::optional<double> {
        if (field.isEmpty())
            return 0.0;
        field.replace(u',', u'.');
        bool ok = false;
        const double v = field.toDouble(&ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    };
    const auto d = number(m.captured(1));
    const auto mi = number(m.captured(2));
    const auto s = number(m.captured(3));
    if (!d || !mi || !s)
        return std::nullopt;
    const bool hasMinutes = !m.captured(2).isEmpty();
    const bool hasSeconds = !m.captured(3).isEmpty();
    // Only the last part given may have decimals.
    if ((hasMinutes && m.captured(1).contains(QRegularExpression(QStringLiteral("[.,]"))))
        || (hasSeconds && m.captured(2).contains(QRegularExpression(QStringLiteral("[.,]")))))
        return std::nullopt;
    // Minutes and seconds must be under 60, but degrees have no bound here, so callers check the
    // range.
    if (*mi >= 60.0 || *s >= 60.0)
        return std::nullopt;
    // "48:08:14" gives 48 + 8/60 + 14/3600 = 48.13722; "11.5756 W" gives -11.5756; "-11,58" gives
    // -11.58 once the comma becomes a point.
    return sign * (*d + *mi / 60.0 + *s / 3600.0);
}

// Only the first failure is reported, in a fixed order. readSiteList picks the key to blame by
// finding the words latitude, longitude, elevation or time zone in these messages, so rewording a
// message moves the line it reports.
QString checkSite(const ObservingSite &site)
{
    const QString name = site.name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("The site needs a name.");
    if (name.size() > MaxNameLength)
        return QStringLiteral("The site's name is longer than %1 characters.").arg(MaxNameLength);
    if (!std::isfinite(site.latitudeDeg) || site.latitudeDeg < -90 || site.latitudeDeg > 90)
        return QStringLiteral("The latitude must be between -90 and 90 degrees.");
    if (!std::isfinite(site.longitudeDeg) || site.longitudeDeg < -180 || site.longitudeDeg > 180)
        return QStringLiteral("The longitude must be between -180 and 180 degrees (east positive).");
    if (!std::isfinite(site.elevationM) || site.elevationM < -500 || site.elevationM > 9000)
        return QStringLiteral("The elevation must be between -500 and 9000 metres.");
    if (site.timeZoneId.isEmpty())
        return QStringLiteral("The site needs a time zone.");
    // Whether an id is available depends on the zones this system knows, so the same sites file
    // can be refused on another system.
    if (!QTimeZone::isTimeZoneIdAvailable(site.timeZoneId))
        return QStringLiteral("The time zone \"%1\" is not known.").arg(QString::fromUtf8(site.timeZoneId));
    return {};
}

const ObservingSite *SiteList::currentSite() const
{
    if (current < 0 || current >= int(sites.size()))
        return nullptr;
    return &sites[current];
}

namespace {

QString fileLine(const QString &file, int line)
{
    return line > 0 ? QStringLiteral("%1, line %2: ").arg(QDir::toNativeSeparators(file)).arg(line)
                    : QStringLiteral("%1: ").arg(QDir::toNativeSeparators(file));
}

QString horizonPath(const QString &sitesFile, const QString &horizonFile)
{
    // A relative horizon path is resolved against the folder of the sites file, not against the
    // working directory.
    if (QFileInfo(horizonFile).isAbsolute())
        return horizonFile;
    return QFileInfo(sitesFile).absoluteDir().filePath(horizonFile);
}

struct SiteReadError
{
    QString text;
};

QByteArray readCapped(const QString &path, qint64 cap, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return {};
    }
    // Reading one byte past the cap tells a file that is too large from one exactly at the cap
    // without reading all of it. The bytes are returned either way, so callers test problem first.
    const QByteArray bytes = file.read(cap + 1);
    if (bytes.size() > cap)
        *problem = QStringLiteral("The file is larger than %1 MB.").arg(cap / (1024 * 1024));
    return bytes;
}

} // namespace

std::optional<HorizonProfile> readHorizonFile(const QString &path, QString *problem)
{
    QString readProblem;
    const QByteArray bytes = readCapped(path, MaxHorizonBytes, &readProblem);
    if (!readProblem.isEmpty()) {
        if (problem)
            *problem = fileLine(path, 0) + readProblem;
        return std::nullopt;
    }
    HorizonParse parse = parseHorizon(bytes);
    if (!parse.profile) {
        if (problem)
            *problem = fileLine(path, parse.problem.line) + parse.problem.reason;
        return std::nullopt;
    }
    return std::move(*parse.profile);
}

SiteListRead readSiteList(const QString &sitesFile)
{
    SiteListRead result;
    // A missing file is not an error: the result is an empty list with no current site and no
    // problem.
    if (!QFileInfo::exists(sitesFile))
        return result; // no sites kept yet
    QString readProblem;
    const QByteArray bytes = readCapped(sitesFile, MaxSitesBytes, &readProblem);
    if (!readProblem.isEmpty()) {
        result.problem = fileLine(sitesFile, 0) + readProblem;
        return result;
    }
    if (!isText(bytes)) {
        result.problem = fileLine(sitesFile, 0) + QStringLiteral("The file is not a text file.");
        return result;
    }
    const IniDocument ini(bytes);
    // fail throws, so each check ends the read at the first problem, and the catch empties the
    // list so that nothing half-read is returned.
    try {
        auto fail = [&](QByteArrayView section, QByteArrayView key, const QString &reason) {
            throw SiteReadError{fileLine(sitesFile, ini.lineOf(section, key)) + reason};
        };
        auto number = [&](QByteArrayView section, QByteArrayView key, const char *what) {
            const auto text = ini.value(section, key);
            if (!text)
                fail(section, key, QStringLiteral("[%1] has no %2.").arg(QString::fromUtf8(section), QLatin1String(what)));
            const auto v = fileNumber(*text);
            if (!v)
                fail(section, key, QStringLiteral("The %1 \"%2\" is not a number.").arg(QLatin1String(what), shown(*text)));
            return *v;
        };
        // Count, when given, must be 0 to MaxSites. Without it, sections are counted from Site1 up
        // to the first gap, so with [Site1], [Site2] and [Site4] only two sites are read.
        const auto count = ini.value("Sites", "Count");
        int n = 0;
        if (count) {
            bool ok = false;
            n = count->toInt(&ok);
            if (!ok || n < 0 || n > MaxSites)
                fail("Sites", "Count", QStringLiteral("The count of sites \"%1\" is not a number from 0 to %2.")
                                           .arg(shown(*count)).arg(MaxSites));
        } else {
            // A hand-written file without the count: its sites numbered
            // from 1 without a gap.
            while (n < MaxSites && ini.value("Site" + QByteArray::number(n + 1), "Name"))
                ++n;
        }
        SiteList list;
        for (int i = 1; i <= n; ++i) {
            const QByteArray section = "Site" + QByteArray::number(i);
            ObservingSite site;
            const auto name = ini.value(section, "Name");
            if (!name)
                fail(section, "Name", QStringLiteral("[%1] has no Name.").arg(QString::fromUtf8(section)));
            site.name = QString::fromUtf8(*name);
            site.latitudeDeg = number(section, "Latitude", "latitude");
            site.longitudeDeg = number(section, "Longitude", "longitude");
            // Elevation may be left out and becomes 0; a missing TimeZone becomes empty and is
            // then refused by checkSite.
            site.elevationM = ini.value(section, "Elevation") ? number(section, "Elevation", "elevation") : 0.0;
            site.timeZoneId = ini.value(section, "TimeZone").value_or(QByteArray());
            site.horizonFile = QString::fromUtf8(ini.value(section, "Horizon").value_or(QByteArray()));
            if (const QString wrong = checkSite(site); !wrong.isEmpty()) {
                // The key is chosen from the wording of checkSite's message; any other message,
                // such as one about a long name, points at the Name line.
                QByteArrayView key = "Name";
                if (wrong.contains(QLatin1String("latitude")))
                    key = "Latitude";
                else if (wrong.contains(QLatin1String("longitude")))
                    key = "Longitude";
                else if (wrong.contains(QLatin1String("elevation")))
                    key = "Elevation";
                else if (wrong.contains(QLatin1String("time zone")))
                    key = "TimeZone";
                fail(section, key, QStringLiteral("Site \"%1\": %2").arg(site.name.left(MaxNameLength), wrong));
            }
            if (!site.horizonFile.isEmpty()) {
                QString problem;
                auto horizon = readHorizonFile(horizonPath(sitesFile, site.horizonFile), &problem);
                // A horizon problem already names the horizon file and its line, so it is thrown
                // as it is rather than through fail, which would name sites.ini.
                if (!horizon)
                    throw SiteReadError{QStringLiteral("The horizon of site \"%1\" cannot be read: %2").arg(site.name, problem)};
                site.horizon = std::move(*horizon);
            }
            list.sites.push_back(std::move(site));
        }
        if (const auto current = ini.value("Sites", "Current")) {
            bool ok = false;
            const int c = current->toInt(&ok);
            // Current counts from 1, and 0 means no current site: Current=2 selects index 1 and
            // Current=0 gives -1. Without the key, the first site is current when there is one.
            if (!ok || c < 0 || c > n)
                fail("Sites", "Current", QStringLiteral("The current site \"%1\" is not a number from 0 to %2.")
                                             .arg(shown(*current)).arg(n));
            list.current = c - 1;
        } else if (n > 0) {
            list.current = 0;
        }
        result.list = std::move(list);
    } catch (const SiteReadError &e) {
        result.problem = e.text;
        result.list = {};
    }
    return result;
}

void writeSiteList(const QString &sitesFile, const SiteList &list)
{
    // Every site is checked before any text is built, so an invalid list leaves the file
    // untouched.
    if (int(list.sites.size()) > MaxSites)
        throw KorvaneError(QStringLiteral("At most %1 sites can be kept.").arg(MaxSites));
    for (const ObservingSite &site : list.sites)
        if (const QString wrong = checkSite(site); !wrong.isEmpty())
            throw KorvaneError(QStringLiteral("Site \"%1\": %2").arg(site.name, wrong));
    // The shortest text that reads back as the same number.
    auto number = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1(); };
    // Line ends inside a value would split the entry; names are one line.
    auto oneLine = [](const QString &text) {
        QString t = text;
        t.replace(u'\r', u' ').replace(u'\n', u' ');
        return t.trimmed().toUtf8();
    };
    QByteArray out = "# Korvane's observing sites. Latitude and longitude in degrees (east positive),\n"
                     "# elevation in metres, the time zone an IANA name.\n"
                     "[Sites]\n";
    out += "Count=" + QByteArray::number(qsizetype(list.sites.size())) + '\n';
    // Adding 1 matches the reader's numbering, so a current of -1 is written as 0, meaning no
    // current site.
    out += "Current=" + QByteArray::number(list.current + 1) + '\n';
    for (size_t i = 0; i < list.sites.size(); ++i) {
        const ObservingSite &s = list.sites[i];
        out += "\n[Site" + QByteArray::number(qsizetype(i + 1)) + "]\n";
        out += "Name=" + oneLine(s.name) + '\n';
        out += "Latitude=" + number(s.latitudeDeg) + '\n';
        out += "Longitude=" + number(s.longitudeDeg) + '\n';
        out += "Elevation=" + number(s.elevationM) + '\n';
        out += "TimeZone=" + s.timeZoneId + '\n';
        if (!s.horizonFile.isEmpty())
            out += "Horizon=" + oneLine(s.horizonFile) + '\n';
    }
    writeFileAtomically(sitesFile, out);
}
