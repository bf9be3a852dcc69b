#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <vector>

// The formatting half of the RTF reader, apart from its tokeniser and
// destinations: the character and paragraph properties a group carries, the
// control words that set them, and the Qt formats they become.
namespace rtfstyle {

// What the layout is handed is held to what a page can hold, so that no
// file, however its numbers are made, can ask for margins, indents, tabs or
// glyphs that take the layout millions of pixels (a paragraph spaced by
// \sa100000000 would never finish laying out). A page is a US Letter sheet.
constexpr int PageWidthTwips = 12240;  // 8.5 inches
constexpr int PageHeightTwips = 15840; // 11 inches
constexpr int MaxIndentTwips = PageWidthTwips / 4; // lines keep room for text
constexpr int MinTabTwips = 15;        // one pixel
constexpr int MaxFontHalfPoints = 2 * 792; // a glyph as high as the page
// Qt's layout stops making progress once a text grows some eight million
// pixels tall, so the height that spacing and large type may add over the
// whole text is bounded too: past this many pixels, paragraphs get no more
// spacing and type larger than FreeFontHalfPoints is set at that size.
constexpr double TallBudgetPixels = 2'000'000;
constexpr int FreeFontHalfPoints = 48; // 24 points

// Character properties: what one run of inserted text shares.
struct CharStyle
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fontSize = 0;  // half-points; 0: the view's own size
    int colour = 0;    // index into the colour table; 0: the view's own colour
    int font = -1;     // index into the font table; -1: the view's own font
    int link = -1;     // the HYPERLINK field whose result this is, -1: none

    bool operator==(const CharStyle &) const = default;
};

// Paragraph properties (\pard resets them), in twips, already clamped.
struct ParagraphStyle
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

// The font and colour tables that character properties refer to by index.
struct StyleTables
{
    QMap<int, QString> fonts;
    std::vector<QColor> colours; // invalid: the "auto" entry
};

// Applies a character word (\b, \i, the underlines, \strike, \fs, \cf, \f,
// \plain, which returns to the document's default font); false for any
// other word, which changes nothing.
bool applyCharacterWord(CharStyle &chars, const QByteArray &word, bool hasParam, int param, int defaultFont);

// Applies a paragraph word (\pard, alignment, indents, spacing); false for
// any other word, which changes nothing.
bool applyParagraphWord(ParagraphStyle &paragraph, const QByteArray &word, int param);

// The format of a run of text in that style; `linkTarget` is the address of
// the field named by `style.link`.
QTextCharFormat charFormat(const CharStyle &style, const StyleTables &tables, const QString &linkTarget);

// The format of a paragraph in that style.
QTextBlockFormat blockFormat(const ParagraphStyle &paragraph);

// Twips to pixels at the usual 96 dots per inch.
qreal twipsToPixels(int twips);

// The height that spacing and large type may still add to the whole text
// (see TallBudgetPixels), spent run by run and paragraph by paragraph.
class TallBudget
{
public:
    // The style a run of `length` characters is set in: its own while the
    // budget lasts, else with its type no larger than FreeFontHalfPoints.
    CharStyle fitRun(CharStyle style, qsizetype length);

    // Drops the paragraph's spacing once the budget cannot pay for it.
    void fitSpacing(QTextBlockFormat &format);

private:
    double m_left = TallBudgetPixels;
};

} // namespace rtfstyle
