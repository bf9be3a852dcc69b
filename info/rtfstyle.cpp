/*
 * Turns RTF control words into character and paragraph properties, and those properties into Qt
 * character and block formats, clamping every number so the layout stays within a page.
 * applyCharacterWord and applyParagraphWord each return false for a word they do not know and
 * leave the style unchanged. charFormat and blockFormat build the formats when text is inserted.
 * One TallBudget spent over the whole text caps the height that large type and paragraph spacing
 * may add.
 */
#include "rtfstyle.h"

#include <algorithm>

namespace rtfstyle {

namespace {

// The height of a line of type of that size, with some leading.
double lineHeightPixels(int halfPoints) { return halfPoints / 2.0 * 96.0 / 72.0 * 1.25; }

} // namespace

// Fifteen twips make a pixel (1440 twips an inch over 96 pixels an inch); e.g. 720 twips, half an
// inch, gives 48 pixels.
qreal twipsToPixels(int twips) { return twips / 15.0; }

bool applyCharacterWord(CharStyle &chars, const QByteArray &word, bool hasParam, int param, int defaultFont)
{
    // A bare word or any nonzero parameter turns the property on; only an explicit 0, as in \b0,
    // turns it off.
    const bool on = !hasParam || param != 0;
    if (word == "b") {
        chars.bold = on;
    } else if (word == "i") {
        chars.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash") {
        chars.underline = on;
    } else if (word == "ulnone") {
        chars.underline = false;
    } else if (word == "strike") {
        chars.strike = on;
    } else if (word == "fs") {
        // Zero or negative sizes fall back to the view's own size; e.g. \fs100000 is held to 1584
        // half-points.
        chars.fontSize = param <= 0 ? 0 : std::min(param, MaxFontHalfPoints);
    } else if (word == "cf") {
        // Negative indices become 0, the view's own colour; indices past the table are left for
        // charFormat to ignore.
        chars.colour = std::max(0, param);
    } else if (word == "f") {
        chars.font = param;
    } else if (word == "plain") {
        // Resets every character property but the link, so \plain inside a hyperlink's result
        // still leaves that text an anchor.
        chars = CharStyle{.link = chars.link};
        chars.font = defaultFont;
    } else {
        return false;
    }
    return true;
}

bool applyParagraphWord(ParagraphStyle &p, const QByteArray &word, int param)
{
    // Indents up to a quarter of the page each (negative indents would put
    // text outside the view), and spacing up to a page.
    const int indent = std::clamp(param, 0, MaxIndentTwips);
    // Both clamps come from the same parameter before the word is known, and only the one the word
    // needs is used; e.g. \li-500 gives 0 and \sa99999 gives 15840.
    const int spacing = std::clamp(param, 0, PageHeightTwips);
    if (word == "pard") {
        p = ParagraphStyle{};
    } else if (word == "ql") {
        p.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        p.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        p.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        p.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        p.leftIndent = indent;
    } else if (word == "ri") {
        p.rightIndent = indent;
    } else if (word == "fi") {
        // Only the first-line indent may be negative, so that it can hang left of the paragraph's
        // indent, within the same quarter-page bound.
        p.firstIndent = std::clamp(param, -MaxIndentTwips, MaxIndentTwips);
    } else if (word == "sb") {
        p.spaceBefore = spacing;
    } else if (word == "sa") {
        p.spaceAfter = spacing;
    } else {
        return false;
    }
    return true;
}

QTextCharFormat charFormat(const CharStyle &style, const StyleTables &tables, const QString &linkTarget)
{
    QTextCharFormat format;
    if (style.bold)
        format.setFontWeight(QFont::Bold);
    if (style.italic)
        format.setFontItalic(true);
    if (style.underline)
        format.setFontUnderline(true);
    if (style.strike)
        format.setFontStrikeOut(true);
    if (style.fontSize > 0)
        format.setFontPointSize(style.fontSize / 2.0);
    // Index 0, an index outside the table and an invalid "auto" entry all set no colour, so the
    // view's own colour stays.
    if (style.colour > 0 && style.colour < static_cast<int>(tables.colours.size())
        && tables.colours[style.colour].isValid())
        format.setForeground(tables.colours[style.colour]);
    // An index missing from the font table, including the default -1, sets no family.
    if (const auto font = tables.fonts.constFind(style.font); font != tables.fonts.constEnd())
        format.setFontFamilies(QStringList{*font});
    // An anchor is always underlined, even when the style itself is not.
    if (style.link >= 0) {
        format.setAnchor(true);
        format.setAnchorHref(linkTarget);
        format.setFontUnderline(true);
    }
    return format;
}

QTextBlockFormat blockFormat(const ParagraphStyle &p)
{
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    if (p.leftIndent)
        format.setLeftMargin(twipsToPixels(p.leftIndent));
    if (p.rightIndent)
        format.setRightMargin(twipsToPixels(p.rightIndent));
    if (p.firstIndent)
        format.setTextIndent(twipsToPixels(p.firstIndent));
    // A hanging indent: the first tab goes to the edge of the lines below
    // (the layout counts tab positions from the start of the first line).
    if (p.firstIndent < 0 && p.leftIndent > 0)
        format.setTabPositions({QTextOption::Tab(twipsToPixels(-p.firstIndent), QTextOption::LeftTab)});
    if (p.spaceBefore)
        format.setTopMargin(twipsToPixels(p.spaceBefore));
    if (p.spaceAfter)
        format.setBottomMargin(twipsToPixels(p.spaceAfter));
    return format;
}

// Only type above FreeFontHalfPoints costs anything. Its cost is the length times one line height,
// charged only when the whole run fits in what is left; otherwise the run is set at
// FreeFontHalfPoints and nothing is charged. E.g. 10 characters at \fs200 cost 10 × 100 × 96/72 ×
// 1.25 ≈ 1667 pixels.
CharStyle TallBudget::fitRun(CharStyle style, qsizetype length)
{
    if (style.fontSize > FreeFontHalfPoints) {
        // Each character may end up on a line of its own.
        const double tall = length * lineHeightPixels(style.fontSize);
        if (tall <= m_left)
            m_left -= tall;
        else
            style.fontSize = FreeFontHalfPoints;
    }
    return style;
}

void TallBudget::fitSpacing(QTextBlockFormat &format)
{
    // Both margins are paid for together or both are dropped; a paragraph never keeps just one of
    // them.
    const double spacing = format.topMargin() + format.bottomMargin();
    if (spacing <= m_left) {
        m_left -= spacing;
    } else {
        format.setTopMargin(0);
        format.setBottomMargin(0);
    }
}

} // namespace rtfstyle
