/*
 * Reads the common descriptive keywords of an opened FITS image and turns them, with the file
 * name, into the text lines of the picture's info panel. readFitsKeywords gathers the raw values,
 * leaving missing texts empty; fitsInfoLines cleans each text through labelText, drops empty lines
 * and joins the rest with CRLF. Plain pictures take the same path with no keywords, so only the
 * file name appears.
 */
#include "fitsinfo.h"

#include "fitsfile.h"

#include <QLocale>
#include <QStringList>

namespace {

// One line of plain text as the info labels show it.
QString labelText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    // Control characters become spaces first, so simplified() can merge them with real spaces and
    // trim the ends: "M\t42 " shows as "M 42".
    for (const QChar c : text)
        clean += (c.isPrint() || c == QLatin1Char(' ')) ? c : QLatin1Char(' ');
    return clean.simplified().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString joinLines(const QStringList &lines)
{
    // Empty lines are dropped, so a missing telescope leaves no blank line above the instrument.
    QStringList present;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            present << line;
    }
    return present.join(QStringLiteral("\r\n"));
}

QString exposureText(std::optional<double> seconds)
{
    if (!seconds)
        return {};
    // The locale's notation with up to six significant digits: 300 gives "Exposure 300 s", and
    // 0.0012345678 gives "Exposure 0.00123457 s".
    return QStringLiteral("Exposure %1 s").arg(QLocale().toString(*seconds, 'g', 6));
}

} // namespace

FitsKeywords readFitsKeywords(const FitsImageFile &file)
{
    FitsKeywords keywords;
    keywords.object = file.textKeyword("OBJECT").value_or(QString());
    keywords.observer = file.textKeyword("OBSERVER").value_or(QString());
    keywords.telescope = file.textKeyword("TELESCOP").value_or(QString());
    keywords.instrument = file.textKeyword("INSTRUME").value_or(QString());
    keywords.dateObs = file.textKeyword("DATE-OBS").value_or(QString());
    keywords.filter = file.textKeyword("FILTER").value_or(QString());
    keywords.exposureSeconds = file.numberKeyword("EXPTIME");
    // EXPOSURE is consulted only when EXPTIME is missing or not a number.
    if (!keywords.exposureSeconds)
        keywords.exposureSeconds = file.numberKeyword("EXPOSURE");
    return keywords;
}

InfoLines fitsInfoLines(const FitsKeywords &keywords, const QString &fileName)
{
    InfoLines lines;
    const QString name = labelText(fileName);
    lines.author = labelText(keywords.observer);
    lines.object = labelText(keywords.object);
    if (lines.object.isEmpty())
        lines.object = name;
    lines.equipment = joinLines({labelText(keywords.telescope), labelText(keywords.instrument)});
    const QString filter = labelText(keywords.filter);
    // Two lines, as many as the panel's Exposure Data label shows: exposure
    // and filter together, then the date.
    QStringList exposureAndFilter;
    if (const QString exposure = exposureText(keywords.exposureSeconds); !exposure.isEmpty())
        exposureAndFilter << exposure;
    if (!filter.isEmpty())
        exposureAndFilter << QStringLiteral("Filter ") + filter;
    // With neither exposure nor filter, the first part is empty and joinLines leaves the date
    // alone on the first line.
    lines.exposure = joinLines({exposureAndFilter.join(QStringLiteral(", ")), labelText(keywords.dateObs)});
    lines.credits = name;
    return lines;
}

InfoLines plainPictureInfoLines(const QString &fileName)
{
    return fitsInfoLines({}, fileName);
}
