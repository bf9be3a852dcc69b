/*
 * Maps each PictureSource to its name in korvane.ini, its sky accuracy and the Settings member
 * that holds its host, through one table of ten rows that every lookup walks in order. It also
 * checks a saved picture request before that request may be asked for again. The cheap tests
 * (length, control characters) run first. Then the source decides the rest: an absolute path for
 * the user's file, a picture name for the catalogue, and for a web service a parsed address whose
 * host and port must equal the ones the settings give that service.
 */
#include "picturesource.h"

#include "imagecatalogue.h"

#include <QDir>
#include <QUrl>

#include <array>

namespace {
// One row per source. `host` points at the Settings member that holds the service's host; it is
// null for the catalogue and the user's file, which are never fetched.
struct SourceEntry
{
    PictureSource source;
    const char *name;
    SkyAccuracy accuracy;
    QString Settings::*host;
};

const std::array<SourceEntry, 10> &sourceTable()
{
    // Each of the ten enumerators has exactly one row, so entry() and pictureSourceFromName always
    // find a match for them.
    static const std::array<SourceEntry, 10> table = {{
        {PictureSource::Catalogue, "Catalogue", SkyAccuracy::None, nullptr},
        {PictureSource::SkyView, "SkyView", SkyAccuracy::Exact, &Settings::skyView},
        {PictureSource::SkyServer, "SkyServer", SkyAccuracy::Exact, &Settings::skyServer},
        {PictureSource::PanStarrs, "PanStarrs", SkyAccuracy::Exact, &Settings::panStarrs},
        {PictureSource::Hips2Fits, "Hips2Fits", SkyAccuracy::Exact, &Settings::hips2Fits},
        {PictureSource::Soho, "Soho", SkyAccuracy::None, &Settings::soho},
        {PictureSource::SolarSystemSimulator, "SolarSystemSimulator", SkyAccuracy::None,
         &Settings::solarSystemSimulator},
        {PictureSource::YourSky, "YourSky", SkyAccuracy::Approximate, &Settings::yourSky},
        {PictureSource::DialAMoon, "DialAMoon", SkyAccuracy::None, &Settings::dialAMoon},
        {PictureSource::File, "File", SkyAccuracy::Exact, nullptr},
    }};
    return table;
}

const SourceEntry &entry(PictureSource source)
{
    for (const SourceEntry &e : sourceTable())
        if (e.source == source)
            return e;
    // Reached only by a value outside the ten enumerators; such a value gets the Catalogue row,
    // which has no host and SkyAccuracy::None.
    return sourceTable().front();
}

// A request longer than any the sources build (the longest, a Pan-STARRS1
// colour cutout, is some 400 characters).
constexpr qsizetype LongestRequest = 4096;
} // namespace

QString pictureSourceName(PictureSource source)
{
    return QString::fromLatin1(entry(source).name);
}

std::optional<PictureSource> pictureSourceFromName(const QString &name)
{
    // The match is exact and case-sensitive, so "skyview" is not SkyView.
    for (const SourceEntry &e : sourceTable())
        if (name == QLatin1String(e.name))
            return e.source;
    return std::nullopt;
}

SkyAccuracy skyAccuracy(PictureSource source)
{
    return entry(source).accuracy;
}

QString pictureSourceHost(PictureSource source, const Settings &settings)
{
    const SourceEntry &e = entry(source);
    // Applies the member pointer to the given settings; for Soho this reads settings.soho.
    return e.host ? settings.*(e.host) : QString();
}

QString pictureRequestProblem(PictureSource source, const QString &request, const Settings &settings)
{
    // The length is tested first, so the character scan below never walks more than 4096
    // characters.
    if (request.size() > LongestRequest)
        return QStringLiteral("the picture request is longer than %1 characters").arg(LongestRequest);
    for (const QChar c : request)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("the picture request holds a control character");
    if (source == PictureSource::File)
        return QDir::isAbsolutePath(request) ? QString() : QStringLiteral("the picture file \"%1\" is not an absolute path").arg(request.left(200));
    if (source == PictureSource::Catalogue) {
        const QString problem = pictureNameProblem(request);
        // An empty name is refused here even when pictureNameProblem lets it pass.
        return problem.isEmpty() && request.isEmpty() ? QStringLiteral("the catalogue picture has no name") : problem;
    }

    // Read as a web address with the text's own escapes: blanks, as in
    // "DSS2 Red", as %20 and the text's own escapes kept; the host checked
    // is the host that would be asked.
    QByteArray encoded = request.toUtf8();
    // Only blanks are escaped: "survey=DSS2 Red" becomes "survey=DSS2%20Red", while an escape the
    // text already holds, such as %2B, goes through unchanged.
    encoded.replace(' ', "%20");
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
    if (!url.isValid())
        return QStringLiteral("the picture request is not a web address");
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return QStringLiteral("the picture request is not an http or https address");
    if (!url.userInfo().isEmpty() || url.hasFragment())
        return QStringLiteral("the picture request carries a user name or a fragment");
    // The port is appended only when the address states one, so "host:8080" matches a setting of
    // "host:8080" but not a setting of "host".
    QString authority = url.host();
    if (url.port() != -1)
        authority += QLatin1Char(':') + QString::number(url.port());
    const QString allowed = pictureSourceHost(source, settings);
    // Only the host that korvane.ini names for this very service is ever
    // asked: a plan is a file from anywhere.
    if (url.host().isEmpty() || authority.compare(allowed, Qt::CaseInsensitive) != 0)
        return QStringLiteral("the picture request goes to %1, not to the %2 host %3")
            .arg(authority.isEmpty() ? QStringLiteral("no host") : authority, pictureSourceName(source), allowed);
    return QString();
}
