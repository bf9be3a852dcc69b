#include "rtfreader.h"

#include "rtfstyle.h"
#include "rtfvocabulary.h"
#include "windows1252.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Where the text of a group goes.
enum class Destination { Text, FontTable, ColorTable, FieldInstruction, Skip };

using rtfstyle::CharStyle;
using rtfstyle::ParagraphStyle;

// What the parser itself holds is bounded as well (the formats' bounds are
// in rtfstyle.h).
constexpr int MaxUnicodeSkip = 8;      // fallback bytes after each \uN
constexpr int MaxFontNameLength = 255;
// Groups nested deeper than this (no real text comes near) are skipped
// whole, so a file of nothing but '{' costs no memory.
constexpr int MaxGroupDepth = 1000;

// Everything that RTF saves at '{' and restores at '}'.
struct GroupState
{
    Destination destination = Destination::Text;
    CharStyle chars;
    ParagraphStyle paragraph;
    int unicodeSkip = 1; // \ucN: fallback characters that follow each \uN
    int field = -1;      // the field whose group this is, -1 outside fields
};

// A field: its instruction, gathered until its result begins, and the link
// target worked out once from it.
struct Field
{
    QString instruction;
    QString target;
    bool resultBegun = false;
};

class RtfParser
{
public:
    RtfParser(QByteArrayView bytes, QTextDocument &document)
        : m_data(bytes), m_document(document), m_cursor(&document) {}

    void run();

private:
    void openGroup();
    void closeGroup();
    void readControl();
    void readControlWord();
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void emitChar(QChar c);
    void flush();
    void endParagraph();
    void applyDefaultTab();
    void beginFieldResult();
    void storeFont();
    void storeColour();
    QTextCharFormat charFormat(const CharStyle &style) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    int m_skippedDepth = 0;       // groups open beyond MaxGroupDepth
    bool m_ignorableNext = false; // "\*" seen: the next destination may be skipped
    int m_fallbackLeft = 0;       // fallback characters of a \uN still to skip

    // Text is gathered while its character properties stay the same and
    // inserted in one piece when they change or the paragraph ends: the
    // document is edited once per run, not once per control word.
    QString m_text;
    CharStyle m_textStyle;

    rtfstyle::StyleTables m_tables;
    int m_tableFont = -1;
    QString m_fontName;
    int m_defaultFont = -1;
    int m_red = -1, m_green = -1, m_blue = -1;
    std::vector<Field> m_fields;
    int m_defaultTabTwips = 720; // RTF's default tab stops: every half inch
    bool m_defaultTabApplied = false;
    rtfstyle::TallBudget m_tallBudget;
};

void RtfParser::run()
{
    m_document.clear();
    // The whole text is one edit: the layout is redone once, at the end,
    // and no undo steps are kept for it.
    const bool undo = m_document.isUndoRedoEnabled();
    m_document.setUndoRedoEnabled(false);
    m_cursor = QTextCursor(&m_document);
    m_cursor.movePosition(QTextCursor::Start);
    m_cursor.beginEditBlock();
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            openGroup();
        } else if (c == '}') {
            ++m_pos;
            if (m_skippedDepth > 0) {
                --m_skippedDepth;
                continue;
            }
            closeGroup();
            if (m_stack.empty())
                break; // the document's outer group is closed
        } else if (c == '\\') {
            readControl();
        } else if (c == '\r' || c == '\n') {
            ++m_pos; // line ends of the file are not text
        } else {
            // A run of plain bytes: no control word or brace inside.
            const qsizetype start = m_pos;
            while (m_pos < m_data.size() && m_data[m_pos] != '{' && m_data[m_pos] != '}'
                   && m_data[m_pos] != '\\' && m_data[m_pos] != '\r' && m_data[m_pos] != '\n')
                ++m_pos;
            for (qsizetype i = start; i < m_pos; ++i)
                emitChar(windows1252::decodeByte(static_cast<unsigned char>(m_data[i])));
        }
    }
    flush();
    m_cursor.setBlockFormat(rtfstyle::blockFormat(m_state.paragraph));
    applyDefaultTab();
    m_cursor.endEditBlock();
    m_document.setUndoRedoEnabled(undo);
}

// The default tab stops belong to the document's header. They are set once,
// before the first text goes in: setting them later would lay the whole
// text out again (and a text that changes them at every tab would take
// time growing with the square of its size).
void RtfParser::applyDefaultTab()
{
    if (m_defaultTabApplied)
        return;
    m_defaultTabApplied = true;
    QTextOption option = m_document.defaultTextOption();
    option.setTabStopDistance(rtfstyle::twipsToPixels(m_defaultTabTwips));
    m_document.setDefaultTextOption(option);
}

void RtfParser::openGroup()
{
    m_fallbackLeft = 0;
    if (m_skippedDepth > 0 || m_stack.size() >= MaxGroupDepth) {
        ++m_skippedDepth;
        return;
    }
    m_stack.push_back(m_state);
}

void RtfParser::closeGroup()
{
    m_fallbackLeft = 0;
    if (m_state.destination == Destination::FontTable)
        storeFont();
    if (m_stack.empty())
        return;
    m_state = m_stack.back();
    m_stack.pop_back();
}

void RtfParser::readControl()
{
    ++m_pos; // the backslash
    if (m_pos >= m_data.size())
        return;
    const char c = m_data[m_pos];
    if (rtfvocabulary::isLetter(c)) {
        readControlWord();
        return;
    }
    ++m_pos;
    switch (c) {
    case '\'': {
        // Two hex digits; a malformed "\'4}" takes the one digit it has
        // and leaves the brace to close its group.
        int byte = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_data.size()) {
            const int digit = rtfvocabulary::hexDigit(m_data[m_pos]);
            if (digit < 0)
                break;
            byte = byte * 16 + digit;
            ++digits;
            ++m_pos;
        }
        if (digits == 2)
            emitChar(windows1252::decodeByte(static_cast<unsigned char>(byte)));
        break;
    }
    case '*':
        m_ignorableNext = true;
        break;
    case '\\':
    case '{':
    case '}':
        emitChar(QLatin1Char(c));
        break;
    case '~':
        emitChar(QChar(0x00A0));
        break;
    case '_':
        emitChar(QChar(0x2011));
        break;
    case '\r':
    case '\n':
        controlWord("par", false, 0);
        break;
    default: // optional hyphen, formula and index marks: nothing to show
        if (m_fallbackLeft > 0)
            --m_fallbackLeft;
        break;
    }
}

void RtfParser::readControlWord()
{
    const qsizetype start = m_pos;
    while (m_pos < m_data.size() && rtfvocabulary::isLetter(m_data[m_pos]))
        ++m_pos;
    const QByteArray word = m_data.sliced(start, m_pos - start).toByteArray();
    bool negative = false;
    bool hasParam = false;
    long long value = 0;
    if (m_pos < m_data.size() && m_data[m_pos] == '-') {
        negative = true;
        ++m_pos;
    }
    while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
        hasParam = true;
        value = std::min<long long>(value * 10 + (m_data[m_pos] - '0'), std::numeric_limits<int>::max());
        ++m_pos;
    }
    if (negative && !hasParam)
        --m_pos; // a lone '-' is text
    if (m_pos < m_data.size() && m_data[m_pos] == ' ')
        ++m_pos; // the delimiter belongs to the control word
    controlWord(word, hasParam, static_cast<int>(negative ? -value : value));
}

void RtfParser::controlWord(const QByteArray &word, bool hasParam, int param)
{
    if (word == "bin") { // binary data follows, whatever the destination
        m_pos = std::min<qsizetype>(m_data.size(), m_pos + std::max(0, param));
        if (m_fallbackLeft > 0)
            --m_fallbackLeft;
        return;
    }
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    GroupState &s = m_state;
    // "\*" marks only the control word right after it, skipped group or not.
    const bool ignorable = std::exchange(m_ignorableNext, false);
    if (m_skippedDepth > 0 || s.destination == Destination::Skip)
        return;
    if (ignorable) {
        if (word == "fldinst" && s.field >= 0)
            s.destination = Destination::FieldInstruction;
        else
            s.destination = Destination::Skip;
        return;
    }
    if (rtfvocabulary::isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (s.destination == Destination::FontTable) {
        if (word == "f") {
            storeFont();
            m_tableFont = param;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        if (word == "red")
            m_red = param;
        else if (word == "green")
            m_green = param;
        else if (word == "blue")
            m_blue = param;
        return;
    }

    CharStyle &chars = s.chars;
    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
        m_tableFont = -1;
        m_fontName.clear();
    } else if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        m_tables.colours.clear();
        m_red = m_green = m_blue = -1;
    } else if (word == "field") {
        s.field = static_cast<int>(m_fields.size());
        m_fields.emplace_back();
    } else if (word == "fldinst") {
        s.destination = s.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
    } else if (word == "fldrslt") {
        s.destination = Destination::Text;
        beginFieldResult();
    } else if (word == "deftab") {
        m_defaultTabTwips = std::clamp(param, rtfstyle::MinTabTwips, rtfstyle::PageWidthTwips);
    } else if (word == "deff") {
        m_defaultFont = param;
        chars.font = param;
    } else if (word == "par" || word == "page" || word == "row") {
        endParagraph();
    } else if (const char16_t symbol = rtfvocabulary::symbolCharacter(word)) {
        emitChar(QChar(symbol));
    } else if (word == "u") {
        // A signed 16-bit code unit; anything else is no character.
        const int unit = param < 0 ? param + 65536 : param;
        emitChar(unit >= 0 && unit <= 0xFFFF ? QChar(static_cast<char16_t>(unit)) : QChar(QChar::ReplacementCharacter));
        m_fallbackLeft = s.unicodeSkip;
    } else if (word == "uc") {
        s.unicodeSkip = std::clamp(param, 0, MaxUnicodeSkip);
    } else if (!rtfstyle::applyCharacterWord(chars, word, hasParam, param, m_defaultFont)) {
        rtfstyle::applyParagraphWord(s.paragraph, word, param);
    }
}

// The result of a field: a HYPERLINK field's result is a link to its
// target, worked out once from the instruction gathered before it.
void RtfParser::beginFieldResult()
{
    GroupState &s = m_state;
    if (s.field < 0)
        return;
    Field &field = m_fields[s.field];
    if (!field.resultBegun) {
        field.resultBegun = true;
        field.target = rtfvocabulary::hyperlinkTarget(field.instruction);
        field.instruction.clear();
    }
    if (!field.target.isEmpty())
        s.chars.link = s.field;
}

void RtfParser::emitChar(QChar c)
{
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    if (m_skippedDepth > 0)
        return;
    switch (m_state.destination) {
    case Destination::Text:
        if (!m_text.isEmpty() && !(m_textStyle == m_state.chars))
            flush();
        if (m_text.isEmpty())
            m_textStyle = m_state.chars;
        m_text.append(c);
        break;
    case Destination::FontTable:
        if (c == u';')
            storeFont();
        else if (m_fontName.size() < MaxFontNameLength)
            m_fontName.append(c);
        break;
    case Destination::ColorTable:
        if (c == u';')
            storeColour();
        break;
    case Destination::FieldInstruction:
        // Instruction text after the result has begun changes nothing.
        if (m_state.field >= 0 && !m_fields[m_state.field].resultBegun)
            m_fields[m_state.field].instruction.append(c);
        break;
    case Destination::Skip:
        break;
    }
}

void RtfParser::storeFont()
{
    const QString name = m_fontName.trimmed();
    if (m_tableFont >= 0 && !name.isEmpty())
        m_tables.fonts.insert(m_tableFont, name);
    m_fontName.clear();
}

void RtfParser::storeColour()
{
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_tables.colours.emplace_back(); // "auto": the view's own colour
    else
        m_tables.colours.emplace_back(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255));
    m_red = m_green = m_blue = -1;
}

QTextCharFormat RtfParser::charFormat(const CharStyle &style) const
{
    return rtfstyle::charFormat(style, m_tables, style.link >= 0 ? m_fields[style.link].target : QString());
}

void RtfParser::flush()
{
    if (m_text.isEmpty())
        return;
    applyDefaultTab();
    m_cursor.insertText(m_text, charFormat(m_tallBudget.fitRun(m_textStyle, m_text.size())));
    m_text.clear();
}

void RtfParser::endParagraph()
{
    flush();
    applyDefaultTab();
    QTextBlockFormat format = rtfstyle::blockFormat(m_state.paragraph);
    m_tallBudget.fitSpacing(format);
    m_cursor.setBlockFormat(format);
    m_cursor.insertBlock(format, charFormat(m_state.chars));
}

} // namespace

namespace rtfreader {

bool isRtf(QByteArrayView bytes)
{
    return bytes.startsWith("{\\rtf");
}

void readRtf(QByteArrayView bytes, QTextDocument &document)
{
    RtfParser(bytes, document).run();
}

} // namespace rtfreader
