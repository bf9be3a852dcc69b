/*
 * Writes a framing plan as UTF-8 text and reads it back under strict checks. The text is a fixed
 * sequence of bracketed sections holding key=value lines. planText writes every section in order,
 * with each number rounded to the decimals kept for it. parsePlan hands the bytes to PlanReader,
 * which checks the layout of the whole file at construction: section order, known keys, no
 * repeats, the format and the closing [End]. parsePlan then takes each value through a typed
 * accessor that checks its form and range. readPanels ends the read by matching the panel rows to
 * the mosaic size. Every failure is a KorvaneError carrying the line number where there is one,
 * and readPlan adds the file's name to it.
 */
#include "framingplan.h"

#include "korvaneerror.h"
#include "numbertext.h"
#include "savefile.h"
#include "sexagesimal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace framingplan {

namespace {

// The sections in the order the file holds them; each comes once.
const QStringList &sectionOrder()
{
    // scan compares positions in this list: each header must be the one right after the previous,
    // so [Plan] comes first, [End] last, and a skipped section is reported by name.
    static const QStringList order = {QStringLiteral("Plan"),    QStringLiteral("Target"),
                                      QStringLiteral("Picture"), QStringLiteral("Framing"),
                                      QStringLiteral("Camera"),  QStringLiteral("Panels"),
                                      QStringLiteral("End")};
    return order;
}

const QHash<QString, QStringList> &sectionKeys()
{
    // The keys scan admits in each section; any other key fails at its line. In [Panels] only
    // Positions is listed, because the rows named after panels are let through and checked
    // afterwards by readPanels.
    static const QHash<QString, QStringList> keys = {
        {QStringLiteral("Plan"), {QStringLiteral("Format")}},
        {QStringLiteral("Target"), {QStringLiteral("Name")}},
        {QStringLiteral("Picture"),
         {QStringLiteral("Source"), QStringLiteral("Request"), QStringLiteral("Digest"), QStringLiteral("SolvedSky"),
          QStringLiteral("SkyCoordinates"),
          QStringLiteral("CentreRA"), QStringLiteral("CentreDec"), QStringLiteral("Scale"), QStringLiteral("Width"),
          QStringLiteral("Height")}},
        {QStringLiteral("Framing"),
         {QStringLiteral("Angle"), QStringLiteral("Rotated"), QStringLiteral("PanelsAcross"),
          QStringLiteral("PanelsDown"), QStringLiteral("Overlap"), QStringLiteral("CentreX"),
          QStringLiteral("CentreY")}},
        {QStringLiteral("Camera"),
         {QStringLiteral("Sensor"), QStringLiteral("FovX"), QStringLiteral("FovY"), QStringLiteral("Binning"),
          QStringLiteral("FocalLength"), QStringLiteral("Aperture")}},
        {QStringLiteral("Panels"), {QStringLiteral("Positions")}}, // and Mosaic, 1, 2, ... (below)
        {QStringLiteral("End"), {}},
    };
    return keys;
}

// Decimals the file keeps: positions to a few milli-arc-seconds, sizes to
// well below a pixel.
constexpr int SkyDecimals = 6;
constexpr int ScaleDecimals = 6;
constexpr int PixelDecimals = 3;
constexpr int OverlapDecimals = 1;
constexpr int FovDecimals = 4;
constexpr int OpticsDecimals = 2;

// Longest texts a plan holds: a target or sensor name is a line of a form.
constexpr qsizetype LongestName = 200;
// A frame can be dragged off the picture without limit; a centre further
// than this many pixels away is no framing of it.
constexpr double FarthestCentre = 1e6;

// flag() accepts exactly these two lower-case words, so whatever is written here reads back.
QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Texts stay on their line: control characters (line breaks, tabs) become
// blanks.
QString oneLine(const QString &text)
{
    // The text is changed in place on a copy. Other_Control covers line feed, carriage return and
    // tab, and U+2028 and U+2029 are named separately because they are not in that category. The
    // writer and PlanReader::text both pass values through here, so a name read back equals the
    // one written.
    QString result = text;
    for (QChar &c : result)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return result.trimmed();
}

// The 'f' form always gives exactly `decimals` digits, for example decimal(1.5, 3) gives "1.500".
// number() rounds with the same function, so the value held in memory is the one the file gives
// back.
QString decimal(double value, int decimals)
{
    // Rounded as the reader rounds; QString::number writes with a point
    // whatever the locale.
    return QString::number(numbertext::roundToDecimals(value, decimals), 'f', decimals);
}

// 0 <= ra < 360 as written: a centre typed as 24 h, or one that rounds up
// to a whole turn, is 0.
double rightAscension(double raDeg)
{
    // fmod keeps the sign, so -30 becomes -30 and then 330 once 360 is added, while 360 becomes 0.
    // Rounding comes before the test for 360 because a value just under a whole turn can round to
    // 360.000000. The reader refuses 360 for CentreRA.
    double ra = numbertext::roundToDecimals(std::fmod(raDeg, 360), SkyDecimals);
    if (ra < 0)
        ra = numbertext::roundToDecimals(ra + 360, SkyDecimals);
    return ra >= 360 ? 0 : ra;
}

struct Value
{
    QString text;
    int line = 0;
};

[[noreturn]] void fail(int line, const QString &reason)
{
    if (line > 0)
        throw KorvaneError(QStringLiteral("line %1: %2").arg(line).arg(reason));
    throw KorvaneError(reason);
}

// The constructor parses the whole text, so a file with a broken layout throws before any value is
// asked for. Values are stored under "Section/Key", and each accessor checks only the value it is
// asked for.
class PlanReader
{
public:
    explicit PlanReader(const QByteArray &bytes) { scan(bytes); }

    // A key that scan never met fails here with no line number, because there is no line to point
    // at.
    Value value(const QString &section, const QString &key) const
    {
        const auto found = m_values.constFind(section + QLatin1Char('/') + key);
        if (found == m_values.constEnd())
            fail(0, QStringLiteral("the plan is incomplete: [%1] has no %2").arg(section, key));
        return *found;
    }

    // A text as the writer would write it: control characters as blanks.
    QString text(const QString &section, const QString &key, qsizetype longest) const
    {
        // The length limit applies to the raw text, before control characters become blanks and
        // the ends are trimmed.
        const Value v = value(section, key);
        if (v.text.size() > longest)
            fail(v.line, QStringLiteral("%1 is longer than %2 characters").arg(key).arg(longest));
        return oneLine(v.text);
    }

    // Read to the decimals the file is written with, so that what is read
    // is written back unchanged and reads again.
    double number(const QString &section, const QString &key, int decimals, double lowest, double highest,
                  bool lowestIncluded = true, bool highestIncluded = true) const
    {
        static const QRegularExpression form(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,12})?$"));
        const Value v = value(section, key);
        if (!form.match(v.text).hasMatch())
            fail(v.line, QStringLiteral("%1 \"%2\" is not a number").arg(key, v.text.left(40)));
        // The range is tested on the rounded value, which is the one kept. An excluded bound
        // refuses the bound itself, so Scale "0" fails while CentreDec "-90" passes.
        const double n = numbertext::roundToDecimals(v.text.toDouble(), decimals);
        const bool tooLow = lowestIncluded ? n < lowest : n <= lowest;
        const bool tooHigh = highestIncluded ? n > highest : n >= highest;
        if (tooLow || tooHigh)
            fail(v.line, QStringLiteral("%1 %2 is outside %3%4 to %5%6")
                             .arg(key, v.text, lowestIncluded ? QString() : QStringLiteral("more than "),
                                  QString::number(lowest), highestIncluded ? QString() : QStringLiteral("less than "),
                                  QString::number(highest)));
        return n;
    }

    int integer(const QString &section, const QString &key, int lowest, int highest) const
    {
        // Only unsigned digits are allowed, and at most nine of them. At most 999999999 can
        // therefore reach toInt, which always fits an int, so the range test sees the true value.
        static const QRegularExpression form(QStringLiteral("^[0-9]{1,9}$"));
        const Value v = value(section, key);
        if (!form.match(v.text).hasMatch())
            fail(v.line, QStringLiteral("%1 \"%2\" is not a whole number").arg(key, v.text));
        const int n = v.text.toInt();
        if (n < lowest || n > highest)
            fail(v.line, QStringLiteral("%1 %2 is outside %3 to %4").arg(key, v.text).arg(lowest).arg(highest));
        return n;
    }

    // The match is exact and case-sensitive, so "Yes" or "true" fails.
    bool flag(const QString &section, const QString &key) const
    {
        const Value v = value(section, key);
        if (v.text == QLatin1String("yes"))
            return true;
        if (v.text == QLatin1String("no"))
            return false;
        fail(v.line, QStringLiteral("%1 \"%2\" is neither yes nor no").arg(key, v.text));
    }

    // A key only some plans have: refused as unknown where it does not belong.
    void refuse(const QString &section, const QString &key) const
    {
        const auto found = m_values.constFind(section + QLatin1Char('/') + key);
        if (found != m_values.constEnd())
            fail(found->line, QStringLiteral("unknown key \"%1\" in [%2]").arg(key, section));
    }

    // The [Panels] rows other than Positions, in the file's order.
    const QList<std::pair<QString, Value>> &panelRows() const { return m_panelRows; }

private:
    void scan(const QByteArray &bytes)
    {
        // Bytes that are not valid UTF-8 stop the read before any line is looked at.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString content = decoder.decode(bytes);
        if (decoder.hasError())
            fail(0, QStringLiteral("the file is not UTF-8 text"));
        // A leading byte order mark is dropped, so the first header still begins with '['.
        if (content.startsWith(QChar::ByteOrderMark))
            content.remove(0, 1);

        int sectionIndex = -1;
        bool ended = false;
        // Lines are split on '\n' only. trimmed() removes a trailing '\r', so CRLF files read the
        // same way. Line numbers count every line, blank and comment lines included.
        const QStringList lines = content.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const int lineNumber = i + 1;
            const QString line = lines[i].trimmed();
            // Comment lines start with '#' after trimming, so indented comments are skipped too.
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // Once [End] has been seen, only blank and comment lines may follow.
            if (ended)
                fail(lineNumber, QStringLiteral("text after [End]"));
            if (line.startsWith(QLatin1Char('['))) {
                if (!line.endsWith(QLatin1Char(']')))
                    fail(lineNumber, QStringLiteral("the section header \"%1\" has no closing bracket").arg(line));
                // Only the brackets are removed, so "[ Plan ]" gives " Plan ", which is an unknown
                // section.
                const QString name = line.mid(1, line.size() - 2);
                const int index = sectionOrder().indexOf(name);
                if (index < 0)
                    fail(lineNumber, QStringLiteral("unknown section [%1]").arg(name));
                // For example, after [Target] (index 1) a header [Framing] (index 3) fails as
                // "[Picture] is missing", and a second [Target] fails as repeated.
                if (sectionIndex < 0 && index != 0)
                    fail(lineNumber, QStringLiteral("this is not a Korvane framing plan (it does not start with [Plan])"));
                if (index <= sectionIndex)
                    fail(lineNumber, QStringLiteral("[%1] is repeated or out of order").arg(name));
                if (index > sectionIndex + 1)
                    fail(lineNumber, QStringLiteral("the plan is incomplete: [%1] is missing")
                                         .arg(sectionOrder()[sectionIndex + 1]));
                sectionIndex = index;
                ended = name == QLatin1String("End");
                continue;
            }
            // A key=value line before any header means the text is not a plan at all.
            if (sectionIndex < 0)
                fail(lineNumber, QStringLiteral("this is not a Korvane framing plan (it does not start with [Plan])"));
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // A value of -1 means there is no '='. A value of 0 means the key is empty, as in
            // "=x". Only the first '=' splits the line, so a value may itself contain '='.
            if (equals <= 0)
                fail(lineNumber, QStringLiteral("\"%1\" is not a key=value line").arg(line.left(40)));
            const QString section = sectionOrder()[sectionIndex];
            const QString key = line.left(equals).trimmed();
            const Value value{line.mid(equals + 1).trimmed(), lineNumber};
            if (m_values.contains(section + QLatin1Char('/') + key))
                fail(lineNumber, QStringLiteral("%1 is given twice in [%2]").arg(key, section));
            // In [Panels], any key other than Positions is a panel row. It is kept both in
            // m_values, so duplicates are caught, and in file order in m_panelRows, for
            // readPanels.
            const bool panelRow = section == QLatin1String("Panels") && key != QLatin1String("Positions");
            if (!panelRow && !sectionKeys().value(section).contains(key))
                fail(lineNumber, QStringLiteral("unknown key \"%1\" in [%2]").arg(key.left(40), section));
            if (section == QLatin1String("Plan") && key == QLatin1String("Format"))
                checkFormat(value);
            m_values.insert(section + QLatin1Char('/') + key, value);
            if (panelRow)
                m_panelRows.append({key, value});
        }
        // A file that stops before [End] fails here even if every section is present.
        if (!ended)
            fail(0, QStringLiteral("the plan is cut short: it has no [End] line"));
    }

    static void checkFormat(const Value &value)
    {
        bool isNumber = false;
        // "2" reads as 2. "3" is reported as a newer format. "0", "-1" and "abc" are reported as
        // unknown.
        const int format = value.text.toInt(&isNumber);
        if (isNumber && format > FormatVersion)
            fail(value.line, QStringLiteral("the plan is of format %1, written by a newer Korvane; this one reads "
                                            "format %2")
                                 .arg(format)
                                 .arg(FormatVersion));
        if (!isNumber || format < 1)
            fail(value.line, QStringLiteral("unknown plan format \"%1\"").arg(value.text.left(40)));
    }

    // Every accepted value, keyed by section and key joined with '/'.
    QHash<QString, Value> m_values;
    QList<std::pair<QString, Value>> m_panelRows;
};

// How exact the panel positions are follows from the picture's source.
QString positionsWord(const FramingPlan &plan)
{
    // The writer and readPanels both use this word, so the Positions line read back must equal
    // what the plan's source implies.
    if (!plan.hasSkyCoordinates)
        return QStringLiteral("none");
    return skyAccuracy(plan.source) == SkyAccuracy::Approximate ? QStringLiteral("approximate")
                                                                 : QStringLiteral("exact");
}

panellist::PanelPosition panelRow(const QString &key, const Value &value)
{
    // The row is split on commas into exactly three fields. The key "Mosaic" becomes number 0 and
    // every other key is read as its panel number.
    const QStringList fields = value.text.split(QLatin1Char(','));
    if (fields.size() != 3)
        fail(value.line, QStringLiteral("panel %1 is not \"RA,Dec,Angle\"").arg(key));
    const std::optional<double> ra = sexagesimal::parseRa(fields[0].trimmed());
    const std::optional<double> dec = sexagesimal::parseDec(fields[1].trimmed());
    const std::optional<double> angle = sexagesimal::parseAngle(fields[2].trimmed());
    if (!ra)
        fail(value.line, QStringLiteral("panel %1: the RA \"%2\" is not hh:mm:ss.s").arg(key, fields[0].left(40)));
    if (!dec)
        fail(value.line, QStringLiteral("panel %1: the Dec \"%2\" is not +dd:mm:ss").arg(key, fields[1].left(40)));
    if (!angle)
        fail(value.line, QStringLiteral("panel %1: the angle \"%2\" is not 0.0 to 359.9").arg(key, fields[2].left(40)));
    return {key == QLatin1String("Mosaic") ? 0 : key.toInt(), {*ra, *dec}, *angle};
}

// The panel rows must be the whole mosaic and then every panel once, in
// order: a list cut short or padded would send the telescope elsewhere.
panellist::PanelList readPanels(const PlanReader &reader, const FramingPlan &plan)
{
    // Positions must be the word the picture implies: "none" without sky coordinates, otherwise
    // "approximate" or "exact" depending on how accurate the source is.
    const Value positions = reader.value(QStringLiteral("Panels"), QStringLiteral("Positions"));
    panellist::PanelList list;
    const QString expected = positionsWord(plan);
    if (positions.text != expected)
        fail(positions.line, QStringLiteral("Positions \"%1\" does not fit the picture (expected %2)")
                                 .arg(positions.text.left(40), expected));
    list.approximate = expected == QLatin1String("approximate");

    const auto &rows = reader.panelRows();
    // There is one row for the whole mosaic and one for each panel, so 3 across by 2 down gives 7
    // rows. A picture without sky coordinates allows 0 rows, so any row fails.
    const int count = plan.hasSkyCoordinates ? plan.layout.across * plan.layout.down + 1 : 0;
    // Row i must be labelled panelLabel(i). The first row beyond the count fails at its own line,
    // and a row out of place fails with the label that belongs there.
    for (int i = 0; i < rows.size(); ++i) {
        const QString wanted = panellist::panelLabel(i);
        if (i >= count)
            fail(rows[i].second.line, QStringLiteral("[Panels] lists more rows than the mosaic has panels"));
        if (rows[i].first != wanted)
            fail(rows[i].second.line, QStringLiteral("[Panels] has \"%1\" where %2 belongs")
                                          .arg(rows[i].first.left(40), wanted));
        list.rows.push_back(panelRow(rows[i].first, rows[i].second));
    }
    // Too few rows can only be detected after the loop, so this failure has no line.
    if (rows.size() < count)
        fail(0, QStringLiteral("the plan is incomplete: [Panels] lists %1 of %2 rows").arg(rows.size()).arg(count));
    return list;
}

} // namespace

QByteArray planText(const FramingPlan &plan)
{
    QString text;
    // The lines are written in the order of sectionOrder and sectionKeys, which is the order scan
    // requires.
    auto line = [&text](const QString &l) { text += l + QLatin1Char('\n'); };
    auto entry = [&line](const char *key, const QString &value) {
        line(QLatin1String(key) + QLatin1Char('=') + value);
    };
    line(QStringLiteral("# Korvane framing plan (UTF-8). See docs/framing-plan.md in Korvane's sources."));
    line(QStringLiteral("[Plan]"));
    const bool ownFile = plan.source == PictureSource::File;
    // A plan on the user's own file is written as format FileFormatVersion, any other plan as
    // format 1. parsePlan refuses the opposite pairing.
    entry("Format", QString::number(ownFile ? FileFormatVersion : 1));
    line(QStringLiteral("[Target]"));
    entry("Name", oneLine(plan.targetName));
    line(QStringLiteral("[Picture]"));
    entry("Source", pictureSourceName(plan.source));
    entry("Request", oneLine(plan.request));
    // Digest and SolvedSky are written only for the user's own file, because the reader refuses
    // them for any other source.
    if (ownFile) {
        entry("Digest", QString::fromLatin1(plan.fileDigest));
        entry("SolvedSky", oneLine(QString::fromLatin1(plan.solvedCards)));
    }
    entry("SkyCoordinates", yesNo(plan.hasSkyCoordinates));
    // The RA is brought into 0 to under 360, which is the range the reader accepts for CentreRA.
    entry("CentreRA", decimal(rightAscension(plan.centreRaDeg), SkyDecimals));
    entry("CentreDec", decimal(plan.centreDecDeg, SkyDecimals));
    entry("Scale", decimal(plan.scaleArcsecPerPixel, ScaleDecimals));
    entry("Width", QString::number(plan.pixelWidth));
    entry("Height", QString::number(plan.pixelHeight));
    line(QStringLiteral("[Framing]"));
    entry("Angle", sexagesimal::angleText(plan.layout.angleDeg));
    entry("Rotated", yesNo(plan.rotated));
    entry("PanelsAcross", QString::number(plan.layout.across));
    entry("PanelsDown", QString::number(plan.layout.down));
    entry("Overlap", decimal(plan.layout.overlapPercent, OverlapDecimals));
    entry("CentreX", decimal(plan.mosaicCentre.x(), PixelDecimals));
    entry("CentreY", decimal(plan.mosaicCentre.y(), PixelDecimals));
    line(QStringLiteral("[Camera]"));
    entry("Sensor", oneLine(plan.sensor));
    entry("FovX", decimal(plan.fovXArcmin, FovDecimals));
    entry("FovY", decimal(plan.fovYArcmin, FovDecimals));
    entry("Binning", QString::number(plan.binning));
    entry("FocalLength", decimal(plan.focalLengthMm, OpticsDecimals));
    entry("Aperture", decimal(plan.apertureMm, OpticsDecimals));
    line(QStringLiteral("[Panels]"));
    entry("Positions", positionsWord(plan));
    // Panel rows are written only with sky coordinates. readPanels expects none without them.
    if (plan.hasSkyCoordinates) {
        line(QStringLiteral("# panel=RA (J2000, hh:mm:ss.s),Dec (J2000, +dd:mm:ss),camera angle (degrees from north "
                            "through east)"));
        for (const panellist::PanelPosition &row : plan.panels.rows)
            line(panellist::panelLabel(row.number) + QLatin1Char('=') + sexagesimal::raText(row.centre.raDeg)
                 + QLatin1Char(',') + sexagesimal::decText(row.centre.decDeg) + QLatin1Char(',')
                 + sexagesimal::angleText(row.angleDeg));
    }
    line(QStringLiteral("[End]"));
    return text.toUtf8();
}

FramingPlan parsePlan(const QByteArray &text, const Settings &settings)
{
    // The size is checked first, so an oversized input is never scanned. readPlan reads one byte
    // past the cap so that this test catches the oversized file.
    if (text.size() > LargestPlanBytes)
        fail(0, QStringLiteral("the file is larger than %1 KB, more than any plan").arg(LargestPlanBytes / 1024));
    // Any fault in the layout throws here, before a single value is read. After that, values are
    // read in file order, and the first failure ends the read.
    const PlanReader reader(text);
    const QString picture = QStringLiteral("Picture");
    const QString framing = QStringLiteral("Framing");
    const QString camera = QStringLiteral("Camera");

    FramingPlan plan;
    plan.targetName = reader.text(QStringLiteral("Target"), QStringLiteral("Name"), LongestName);

    const Value source = reader.value(picture, QStringLiteral("Source"));
    const std::optional<PictureSource> known = pictureSourceFromName(source.text);
    if (!known)
        fail(source.line, QStringLiteral("unknown picture source \"%1\"").arg(source.text.left(40)));
    plan.source = *known;
    const Value request = reader.value(picture, QStringLiteral("Request"));
    // A non-empty answer names the problem with the request for this source under `settings`.
    const QString problem = pictureRequestProblem(plan.source, request.text, settings);
    if (!problem.isEmpty())
        fail(request.line, problem);
    plan.request = request.text;
    const Value format = reader.value(QStringLiteral("Plan"), QStringLiteral("Format"));
    const bool ownFile = plan.source == PictureSource::File;
    // A plan on the user's own file must be of format FileFormatVersion, and every other plan of
    // some other format. Since FileFormatVersion equals FormatVersion, that other format can only
    // be 1.
    if (ownFile != (format.text.toInt() == FileFormatVersion))
        fail(format.line, ownFile ? QStringLiteral("a plan on the user's own picture file is of format %1").arg(FileFormatVersion)
                                  : QStringLiteral("a plan of format %1 is one on the user's own picture file").arg(FileFormatVersion));
    if (ownFile) {
        // Exactly 64 lower-case hexadecimal characters; upper-case digests are refused.
        static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
        const Value digest = reader.value(picture, QStringLiteral("Digest"));
        if (!sha256.match(digest.text).hasMatch())
            fail(digest.line, QStringLiteral("Digest \"%1\" is not a SHA-256 in hexadecimal").arg(digest.text.left(70)));
        plan.fileDigest = digest.text.toLatin1();
        // Header cards of 80 printable ASCII characters each, the last one's
        // trailing blanks dropped by the line; whether they map the picture
        // is checked when it is opened.
        const Value cards = reader.value(picture, QStringLiteral("SolvedSky"));
        // The line holds at most MostSolvedCards * 80 = 16000 characters, all printable ASCII from
        // 0x20 to 0x7e.
        static const QRegularExpression printable(QStringLiteral("^[\\x20-\\x7e]*$"));
        if (cards.text.size() > MostSolvedCards * 80 || !printable.match(cards.text).hasMatch())
            fail(cards.line, QStringLiteral("SolvedSky is not up to %1 FITS header cards of 80 characters").arg(MostSolvedCards));
        plan.solvedCards = cards.text.toLatin1();
        // Trimming the line removed the last card's trailing blanks, and padding to the next
        // multiple of 80 restores them. For example, 150 characters become 160 by adding 10
        // blanks. An empty value stays empty.
        if (plan.solvedCards.size() % 80 != 0)
            plan.solvedCards = plan.solvedCards.leftJustified((plan.solvedCards.size() / 80 + 1) * 80, ' ');
    } else {
        reader.refuse(picture, QStringLiteral("Digest"));
        reader.refuse(picture, QStringLiteral("SolvedSky"));
    }
    plan.hasSkyCoordinates = reader.flag(picture, QStringLiteral("SkyCoordinates"));
    // Sky coordinates are refused for a source that cannot have any.
    if (plan.hasSkyCoordinates && skyAccuracy(plan.source) == SkyAccuracy::None)
        fail(reader.value(picture, QStringLiteral("SkyCoordinates")).line,
             QStringLiteral("pictures from %1 have no sky coordinates").arg(source.text));
    // CentreRA runs from 0 up to but not including 360, so 0 and 360 are not both accepted for the
    // same direction.
    plan.centreRaDeg = reader.number(picture, QStringLiteral("CentreRA"), SkyDecimals, 0, 360, true, false);
    plan.centreDecDeg = reader.number(picture, QStringLiteral("CentreDec"), SkyDecimals, -90, 90);
    plan.scaleArcsecPerPixel = reader.number(picture, QStringLiteral("Scale"), ScaleDecimals, 0, 36000, false, true);
    plan.pixelWidth = reader.integer(picture, QStringLiteral("Width"), 1, 65535);
    plan.pixelHeight = reader.integer(picture, QStringLiteral("Height"), 1, 65535);

    const Value angle = reader.value(framing, QStringLiteral("Angle"));
    // The same parser reads the panel rows' angles, and the writer uses the matching
    // sexagesimal::angleText.
    const std::optional<double> angleDeg = sexagesimal::parseAngle(angle.text);
    if (!angleDeg)
        fail(angle.line, QStringLiteral("Angle \"%1\" is not 0.0 to 359.9 in steps of 0.1").arg(angle.text.left(40)));
    plan.layout.angleDeg = *angleDeg;
    plan.rotated = reader.flag(framing, QStringLiteral("Rotated"));
    plan.layout.across = reader.integer(framing, QStringLiteral("PanelsAcross"), mosaicgeometry::MinPanels,
                                        mosaicgeometry::MaxPanels);
    plan.layout.down = reader.integer(framing, QStringLiteral("PanelsDown"), mosaicgeometry::MinPanels,
                                      mosaicgeometry::MaxPanels);
    plan.layout.overlapPercent = reader.number(framing, QStringLiteral("Overlap"), OverlapDecimals, mosaicgeometry::MinOverlapPercent,
                                               mosaicgeometry::MaxOverlapPercent);
    // CentreX and CentreY may lie off the picture, but only within ±FarthestCentre pixels.
    plan.mosaicCentre = QPointF(reader.number(framing, QStringLiteral("CentreX"), PixelDecimals, -FarthestCentre, FarthestCentre),
                                reader.number(framing, QStringLiteral("CentreY"), PixelDecimals, -FarthestCentre, FarthestCentre));

    plan.sensor = reader.text(camera, QStringLiteral("Sensor"), LongestName);
    // 21600 arc-minutes is 360 degrees, and a field of 0 is refused.
    plan.fovXArcmin = reader.number(camera, QStringLiteral("FovX"), FovDecimals, 0, 21600, false, true);
    plan.fovYArcmin = reader.number(camera, QStringLiteral("FovY"), FovDecimals, 0, 21600, false, true);
    plan.binning = reader.integer(camera, QStringLiteral("Binning"), 1, 4);
    plan.focalLengthMm = reader.number(camera, QStringLiteral("FocalLength"), OpticsDecimals, 1, 40000);
    plan.apertureMm = reader.number(camera, QStringLiteral("Aperture"), OpticsDecimals, 1, 2000);

    // Panels are read last, because the check needs the source, hasSkyCoordinates and the layout,
    // which are all set above.
    plan.panels = readPanels(reader, plan);
    return plan;
}

void writePlan(const QString &path, const FramingPlan &plan)
{
    writeFileAtomically(path, planText(plan));
}

FramingPlan readPlan(const QString &path, const Settings &settings)
{
    // Messages name only the file, not its folder.
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KorvaneError(QStringLiteral("The framing plan \"%1\" cannot be read: %2.").arg(name, file.errorString()));
    // One byte past the cap tells a file that is too large without reading
    // all of it.
    const QByteArray content = file.read(LargestPlanBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw KorvaneError(QStringLiteral("The framing plan \"%1\" cannot be read: %2.").arg(name, file.errorString()));
    try {
        return parsePlan(content, settings);
    } catch (const KorvaneError &error) {
        throw KorvaneError(QStringLiteral("The framing plan \"%1\" was not opened: %2.").arg(name, error.message()));
    }
}

} // namespace framingplan
