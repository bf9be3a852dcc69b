/*
 * Finds the telescope pointing in a FITS header by trying keyword pairs in turn: RA and DEC as
 * numbers in degrees, then OBJCTRA/OBJCTDEC and RA/DEC as sexagesimal texts with RA in hours. Each
 * candidate is range-checked, and a pair that fails falls through to the next one. Keyword lookups
 * are passed in as functions, so the parsing also works without an opened file.
 */
#include "fitspointing.h"

#include "fitsfile.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// "05 34 31.94", "05:34:31.9", "+22 00 52", "-00 30 00": three fields, or a
// plain number; the first field's sign applies to the whole (so "-00 30"
// is south of the equator).
std::optional<double> sexagesimalValue(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    const QStringList fields = text.split(QRegularExpression(QStringLiteral("[\\s:]+")), Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields.size() > 3)
        return std::nullopt;
    // The sign is read from the text, not the value, because "-00" parses as zero and would
    // otherwise lose it.
    const bool negative = fields.first().startsWith(u'-');
    double total = 0, unit = 1;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString field = fields[i];
        if (i == 0 && (field.startsWith(u'-') || field.startsWith(u'+')))
            field.remove(0, 1);
        bool ok = false;
        const double value = field.toDouble(&ok);
        // Only the first field may reach 60 or more; a sign left on a field after the first one
        // was stripped, even "-0", is refused.
        if (!ok || !std::isfinite(value) || value < 0 || (i > 0 && value >= 60) || field.startsWith(u'-'))
            return std::nullopt;
        // "05 34 31.94" adds 5 + 34/60 + 31.94/3600 = 5.575539 hours, which becomes 83.633 degrees
        // once multiplied by 15.
        total += value / unit;
        unit *= 60;
    }
    return negative ? -total : total;
}

std::optional<FitsPointing> checked(double raDeg, double decDeg)
{
    // RA is half-open: exactly 360 is refused, while Dec accepts both poles.
    if (!std::isfinite(raDeg) || !std::isfinite(decDeg) || raDeg < 0 || raDeg >= 360 || decDeg < -90 || decDeg > 90)
        return std::nullopt;
    return FitsPointing{raDeg, decDeg};
}

} // namespace

std::optional<FitsPointing> fitsPointing(const TextKeyword &text, const NumberKeyword &number)
{
    // RA and DEC as numbers: degrees.
    const std::optional<double> ra = number("RA"), dec = number("DEC");
    // Numbers that fail the range check do not end the search; the text forms are tried next.
    if (ra && dec)
        if (const auto p = checked(*ra, *dec))
            return p;
    // The same or OBJCTRA/OBJCTDEC as texts: hours, and degrees.
    for (const auto &[raKey, decKey] : {std::pair{"OBJCTRA", "OBJCTDEC"}, std::pair{"RA", "DEC"}}) {
        const std::optional<QString> raText = text(raKey), decText = text(decKey);
        if (!raText || !decText)
            continue;
        const std::optional<double> hours = sexagesimalValue(*raText), degrees = sexagesimalValue(*decText);
        // Hours are checked below 24 before conversion; checked then repeats the same bound in
        // degrees.
        if (hours && degrees && *hours < 24)
            if (const auto p = checked(*hours * 15, *degrees))
                return p;
    }
    return std::nullopt;
}

std::optional<FitsPointing> fitsPointing(const FitsImageFile &file)
{
    return fitsPointing([&file](const char *name) { return file.textKeyword(name); },
                        [&file](const char *name) { return file.numberKeyword(name); });
}
