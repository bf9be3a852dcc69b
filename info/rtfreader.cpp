#include "rtfreader.h"

#include "windows1252.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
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

// Everything that RTF saves at '{' and restores at '}'.
struct GroupState
{
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int fontSize = 0;  // half-points; 0: the view's own size
    int colour = 0;    // index into the colour table; 0: the view's own colour
    int font = -1;     // index into the font table; -1: the view's own font
    int unicodeSkip = 1; // \ucN: fallback characters that follow each \uN
    int field = -1;    // the field whose group this is, -1 outside fields
    QString href;      // target of the link inside a HYPERLINK field's result

    // Paragraph properties (\pard resets them).
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;   // twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

// Non-text destinations that appear without \* and must not be shown.
// The character a control word stands for, or 0 for any other word.
char16_t symbolCharacter(const QByteArray &word)
{
    static const QHash<QByteArray, char16_t> symbols = {
        {"line", QChar::LineSeparator}, {"tab", u'\t'}, {"cell", u'\t'},
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022},
        {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
    };
    return symbols.value(word, 0);
}

bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> words = {
        "info", "pict", "stylesheet", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "object",
        "objdata", "listtable", "listoverridetable", "rsidtbl", "revtbl", "filetbl",
        "xmlnstbl", "themedata", "colorschememapping", "datastore", "latentstyles",
        "nonshppict", "shp", "shpinst", "pgdsctbl", "private", "generator", "author",
        "operator", "title", "subject", "keywords", "comment", "doccomm", "company",
        "userprops", "bkmkstart", "bkmkend", "txe", "xe", "tc", "atnid", "atnauthor",
    };
    return words.contains(word);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Twips to pixels at the usual 96 dots per inch.
qreal twipsToPixels(int twips) { return twips / 15.0; }

// The target of a "HYPERLINK "url" [\l "place"]" field instruction, or empty.
QString hyperlinkTarget(const QString &instruction)
{
    const QString text = instruction.trimmed();
    static const QString keyword = QStringLiteral("HYPERLINK");
    if (!text.startsWith(keyword, Qt::CaseInsensitive))
        return {};
    QString url;
    QString place;
    qsizetype i = keyword.size();
    bool placeNext = false;
    bool argumentNext = false; // a switch with an argument of its own (\o, \t)
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        if (text[i] == u'\\') {
            const QChar name = i + 1 < text.size() ? text[i + 1].toLower() : QChar();
            i += 2;
            placeNext = name == u'l';
            argumentNext = name == u'o' || name == u't';
            continue;
        }
        QString token;
        if (text[i] == u'"') {
            const qsizetype end = text.indexOf(u'"', i + 1);
            token = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype start = i;
            while (i < text.size() && !text[i].isSpace())
                ++i;
            token = text.mid(start, i - start);
        }
        if (placeNext)
            place = token;
        else if (!argumentNext && url.isEmpty())
            url = token;
        placeNext = argumentNext = false;
    }
    if (!place.isEmpty())
        url += u'#' + place;
    return url;
}

class RtfParser
{
public:
    RtfParser(QByteArrayView bytes, QTextDocument &document)
        : m_data(bytes), m_document(document), m_cursor(&document) {}

    void run();

private:
    void readControl();
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void emitChar(QChar c);
    void flush();
    void endParagraph();
    void storeFont();
    void storeColour();
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QTextDocument &m_document;
    QTextCursor m_cursor;

    GroupState m_state;
    std::vector<GroupState> m_stack;
    bool m_ignorableNext = false; // "\*" seen: the next destination may be skipped
    int m_fallbackLeft = 0;       // fallback characters of a \uN still to skip
    QString m_text;               // text gathered under m_state, not yet inserted

    QMap<int, QString> m_fonts;
    int m_tableFont = -1;
    QString m_fontName;
    int m_defaultFont = -1;
    std::vector<QColor> m_colours; // invalid: the "auto" entry
    int m_red = -1, m_green = -1, m_blue = -1;
    std::vector<QString> m_fieldInstructions;
};

void RtfParser::run()
{
    m_document.clear();
    QTextOption option = m_document.defaultTextOption();
    option.setTabStopDistance(twipsToPixels(720)); // RTF's default tab stops: every half inch
    m_document.setDefaultTextOption(option);
    m_cursor = QTextCursor(&m_document);
    m_cursor.movePosition(QTextCursor::Start);
    while (m_pos < m_data.size()) {
        const char c = m_data[m_pos];
        if (c == '{') {
            flush();
            m_stack.push_back(m_state);
            m_fallbackLeft = 0;
            ++m_pos;
        } else if (c == '}') {
            flush();
            if (m_state.destination == Destination::FontTable)
                storeFont();
            ++m_pos;
            m_fallbackLeft = 0;
            if (m_stack.empty())
                break;
            m_state = m_stack.back();
            m_stack.pop_back();
            if (m_stack.empty())
                break; // the document's outer group is closed
        } else if (c == '\\') {
            readControl();
        } else if (c == '\r' || c == '\n') {
            ++m_pos; // line ends of the file are not text
        } else {
            ++m_pos;
            emitChar(windows1252::decodeByte(static_cast<unsigned char>(c)));
        }
    }
    flush();
    m_cursor.setBlockFormat(blockFormat());
}

void RtfParser::readControl()
{
    ++m_pos; // the backslash
    if (m_pos >= m_data.size())
        return;
    const char c = m_data[m_pos];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        const qsizetype start = m_pos;
        while (m_pos < m_data.size()
               && ((m_data[m_pos] >= 'a' && m_data[m_pos] <= 'z') || (m_data[m_pos] >= 'A' && m_data[m_pos] <= 'Z')))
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
            const int digit = hexDigit(m_data[m_pos]);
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
    flush();
    GroupState &s = m_state;
    // "\*" marks only the control word right after it, skipped group or not.
    const bool ignorable = std::exchange(m_ignorableNext, false);
    if (s.destination == Destination::Skip)
        return;
    if (ignorable) {
        if (word == "fldinst" && s.field >= 0)
            s.destination = Destination::FieldInstruction;
        else
            s.destination = Destination::Skip;
        return;
    }
    if (isSkippedDestination(word)) {
        s.destination = Destination::Skip;
        return;
    }
    const bool on = !hasParam || param != 0;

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

    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
        m_tableFont = -1;
        m_fontName.clear();
    } else if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colours.clear();
        m_red = m_green = m_blue = -1;
    } else if (word == "field") {
        s.field = static_cast<int>(m_fieldInstructions.size());
        m_fieldInstructions.emplace_back();
    } else if (word == "fldinst") {
        s.destination = s.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
    } else if (word == "fldrslt") {
        s.destination = Destination::Text;
        if (s.field >= 0) {
            const QString target = hyperlinkTarget(m_fieldInstructions[s.field]);
            if (!target.isEmpty())
                s.href = target;
        }
    } else if (word == "deftab") {
        QTextOption option = m_document.defaultTextOption();
        option.setTabStopDistance(twipsToPixels(std::max(1, param)));
        m_document.setDefaultTextOption(option);
    } else if (word == "deff") {
        m_defaultFont = param;
        s.font = param;
    } else if (word == "par" || word == "page" || word == "row") {
        endParagraph();
    } else if (const char16_t symbol = symbolCharacter(word)) {
        emitChar(QChar(symbol));
    } else if (word == "u") {
        emitChar(QChar(static_cast<char16_t>(param < 0 ? param + 65536 : param)));
        m_fallbackLeft = s.unicodeSkip;
    } else if (word == "uc") {
        s.unicodeSkip = std::max(0, param);
    } else if (word == "b") {
        s.bold = on;
    } else if (word == "i") {
        s.italic = on;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash") {
        s.underline = on;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word == "strike") {
        s.strike = on;
    } else if (word == "fs") {
        s.fontSize = std::max(0, param);
    } else if (word == "cf") {
        s.colour = param;
    } else if (word == "f") {
        s.font = param;
    } else if (word == "plain") {
        s.bold = s.italic = s.underline = s.strike = false;
        s.fontSize = 0;
        s.colour = 0;
        s.font = m_defaultFont;
    } else if (word == "pard") {
        s.alignment = Qt::AlignLeft;
        s.leftIndent = s.rightIndent = s.firstIndent = s.spaceBefore = s.spaceAfter = 0;
    } else if (word == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        s.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        s.leftIndent = param;
    } else if (word == "ri") {
        s.rightIndent = param;
    } else if (word == "fi") {
        s.firstIndent = param;
    } else if (word == "sb") {
        s.spaceBefore = param;
    } else if (word == "sa") {
        s.spaceAfter = param;
    }
}

void RtfParser::emitChar(QChar c)
{
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    switch (m_state.destination) {
    case Destination::Text:
        m_text.append(c);
        break;
    case Destination::FontTable:
        if (c == u';')
            storeFont();
        else
            m_fontName.append(c);
        break;
    case Destination::ColorTable:
        if (c == u';')
            storeColour();
        break;
    case Destination::FieldInstruction:
        if (m_state.field >= 0)
            m_fieldInstructions[m_state.field].append(c);
        break;
    case Destination::Skip:
        break;
    }
}

void RtfParser::storeFont()
{
    const QString name = m_fontName.trimmed();
    if (m_tableFont >= 0 && !name.isEmpty())
        m_fonts.insert(m_tableFont, name);
    m_fontName.clear();
}

void RtfParser::storeColour()
{
    if (m_red < 0 && m_green < 0 && m_blue < 0)
        m_colours.emplace_back(); // "auto": the view's own colour
    else
        m_colours.emplace_back(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255));
    m_red = m_green = m_blue = -1;
}

QTextCharFormat RtfParser::charFormat() const
{
    const GroupState &s = m_state;
    QTextCharFormat format;
    if (s.bold)
        format.setFontWeight(QFont::Bold);
    if (s.italic)
        format.setFontItalic(true);
    if (s.underline)
        format.setFontUnderline(true);
    if (s.strike)
        format.setFontStrikeOut(true);
    if (s.fontSize > 0)
        format.setFontPointSize(s.fontSize / 2.0);
    if (s.colour > 0 && s.colour < static_cast<int>(m_colours.size()) && m_colours[s.colour].isValid())
        format.setForeground(m_colours[s.colour]);
    if (const auto font = m_fonts.constFind(s.font); font != m_fonts.constEnd())
        format.setFontFamilies(QStringList{*font});
    if (!s.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(s.href);
        format.setFontUnderline(true);
    }
    return format;
}

QTextBlockFormat RtfParser::blockFormat() const
{
    const GroupState &s = m_state;
    QTextBlockFormat format;
    format.setAlignment(s.alignment);
    if (s.leftIndent)
        format.setLeftMargin(twipsToPixels(s.leftIndent));
    if (s.rightIndent)
        format.setRightMargin(twipsToPixels(s.rightIndent));
    if (s.firstIndent)
        format.setTextIndent(twipsToPixels(s.firstIndent));
    // A hanging indent: the first tab goes to the edge of the lines below
    // (the layout counts tab positions from the start of the first line).
    if (s.firstIndent < 0 && s.leftIndent > 0)
        format.setTabPositions({QTextOption::Tab(twipsToPixels(-s.firstIndent), QTextOption::LeftTab)});
    if (s.spaceBefore)
        format.setTopMargin(twipsToPixels(s.spaceBefore));
    if (s.spaceAfter)
        format.setBottomMargin(twipsToPixels(s.spaceAfter));
    return format;
}

void RtfParser::flush()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat());
    m_text.clear();
}

void RtfParser::endParagraph()
{
    flush();
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.insertBlock(blockFormat(), charFormat());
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

QString decodePlainText(QByteArrayView bytes)
{
    QString text;
    const auto decodeWith = [&](QStringConverter::Encoding encoding, qsizetype bomSize) -> QString {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        return decoder.decode(bytes.sliced(bomSize));
    };
    if (bytes.startsWith("\xFF\xFE"))
        text = decodeWith(QStringConverter::Utf16LE, 2);
    else if (bytes.startsWith("\xFE\xFF"))
        text = decodeWith(QStringConverter::Utf16BE, 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = decodeWith(QStringConverter::Utf8, 3);
    else
        text = windows1252::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void linkifyAddresses(QTextDocument &document)
{
    static const QRegularExpression address(
        QStringLiteral("(?:https?://|www\\.)[^\\s<>\"\\x{2028}\\x{2029}]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");

    struct Range { int start; int end; };
    struct Link { int start; int length; QString href; };
    std::vector<Link> links;
    std::vector<Range> anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's links, in order: the matches come in order too, so one
        // sweep over both finds the addresses that are links already.
        anchors.clear();
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment f = fragment.fragment();
            if (f.charFormat().isAnchor())
                anchors.push_back({f.position(), f.position() + f.length()});
        }
        auto anchor = anchors.cbegin();
        const QString text = block.text();
        for (auto it = address.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringView found = match.capturedView();
            while (!found.isEmpty() && trailing.contains(found.back()))
                found.chop(1);
            if (found.endsWith(u'/') ? found.size() <= 8 : !found.contains(u'.'))
                continue; // "http://" alone, or no host
            const int start = block.position() + static_cast<int>(match.capturedStart());
            const int end = start + static_cast<int>(found.size());
            while (anchor != anchors.cend() && anchor->end <= start)
                ++anchor;
            if (anchor != anchors.cend() && anchor->start < end)
                continue; // already a link
            const QString href = found.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)
                                     ? QStringLiteral("http://") + found.toString()
                                     : found.toString();
            links.push_back({start, static_cast<int>(found.size()), href});
        }
    }
    if (links.empty())
        return;
    // One edit: the layout of a long paragraph is redone once, not once
    // per address.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const Link &link : links) {
        cursor.setPosition(link.start);
        cursor.setPosition(link.start + link.length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(link.href);
        format.setFontUnderline(true);
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

void readDocument(QByteArrayView bytes, QTextDocument &document)
{
    if (isRtf(bytes)) {
        readRtf(bytes, document);
    } else {
        document.clear();
        QTextCursor(&document).insertText(decodePlainText(bytes));
    }
    linkifyAddresses(document);
}

} // namespace rtfreader
