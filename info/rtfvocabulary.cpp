/*
 * Holds the RTF words the reader knows by name and the small parsers around them. These are the
 * symbol words and the characters they stand for, and the destinations whose content is dropped.
 * Hex-digit and letter tests serve the tokeniser, and a parser finds the target in a HYPERLINK
 * field instruction. Both tables are function-local statics, built once on first use.
 */
#include "rtfvocabulary.h"

#include <QHash>
#include <QSet>

namespace rtfvocabulary {

// The character a control word stands for, or 0 for any other word.
char16_t symbolCharacter(const QByteArray &word)
{
    // \cell becomes a tab, so the cells of a table come out as tab-separated text.
    static const QHash<QByteArray, char16_t> symbols = {
        {"line", QChar::LineSeparator}, {"tab", u'\t'}, {"cell", u'\t'},
        {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022},
        {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
    };
    return symbols.value(word, 0);
}

// Non-text destinations that appear without \* and must not be shown.
bool isSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> words = {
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
    // -1 lets the caller tell a non-digit apart, e.g. in a \'hh escape.
    return -1;
}

bool isLetter(char c)
{
    // Plain ASCII ranges, not the locale-dependent isalpha, as control words are ASCII.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The target of a "HYPERLINK "url" [\l "place"]" field instruction, or empty.
QString hyperlinkTarget(const QString &instruction)
{
    // Surrounding spaces are trimmed so that the keyword, matched without regard to case, must
    // come first.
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
        // A switch is a backslash and one letter. \l marks the next token as the place, \o and \t
        // mark their argument as not the address, and any other switch clears both marks.
        if (text[i] == u'\\') {
            const QChar name = i + 1 < text.size() ? text[i + 1].toLower() : QChar();
            i += 2;
            placeNext = name == u'l';
            argumentNext = name == u'o' || name == u't';
            continue;
        }
        QString token;
        if (text[i] == u'"') {
            // An unclosed quote takes the rest of the text as the token.
            const qsizetype end = text.indexOf(u'"', i + 1);
            token = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype start = i;
            while (i < text.size() && !text[i].isSpace())
                ++i;
            token = text.mid(start, i - start);
        }
        // Only the first unmarked token becomes the address, and a later \l place replaces an
        // earlier one; e.g. HYPERLINK "a.html" \l "top" gives a.html#top.
        if (placeNext)
            place = token;
        else if (!argumentNext && url.isEmpty())
            url = token;
        // The marks last for one token only, so a switch never reaches past its own argument.
        placeNext = argumentNext = false;
    }
    if (!place.isEmpty())
        url += u'#' + place;
    return url;
}

} // namespace rtfvocabulary
