/*
 * Keeps the file as a list of lines, each split from its line end, plus any leading byte-order
 * mark, so that content() can rebuild the bytes. Lookups parse lines again with parseLine on each
 * call instead of storing parsed state. findKey walks from top to bottom, tracking whether the
 * current section matches, and keeps the last matching entry. setValue and removeValue edit
 * m_lines in place.
 */
#include "inidocument.h"

namespace {

// Strips only spaces and tabs from both ends; an all-blank text becomes empty.
QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.sliced(start, end - start);
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

enum class Kind { Other, Section, Entry };

struct Parsed
{
    Kind kind = Kind::Other;
    QByteArrayView name;  // section or key
    QByteArrayView value; // entries only
    // Offset just past the '=' in the untrimmed line, so setValue keeps the key and '=' as written
    // and replaces everything after it.
    qsizetype valueStart = 0;
};

// A UTF-8 byte-order mark at the start of a line (left where an editor
// joined two files) is not part of the name that follows; it stays in the
// line as written.
QByteArrayView withoutSignatures(QByteArrayView text)
{
    // Several marks in a row are all dropped, with a trim after each.
    while (text.startsWith("\xEF\xBB\xBF"))
        text = trimmed(text.sliced(3));
    return text;
}

Parsed parseLine(QByteArrayView line)
{
    Parsed parsed;
    const QByteArrayView text = withoutSignatures(trimmed(line));
    if (text.isEmpty() || text[0] == ';' || text[0] == '#')
        return parsed;
    if (text[0] == '[') {
        const qsizetype close = text.indexOf(']');
        parsed.kind = Kind::Section;
        // A missing ']' takes the rest of the line: "[Notes" gives "Notes"; "[Main]" has close 5
        // and gives the four bytes "Main".
        parsed.name = trimmed(text.sliced(1, (close < 0 ? text.size() : close) - 1));
        return parsed;
    }
    // Searched in the raw line rather than the trimmed text, so valueStart is an offset into the
    // stored line.
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return parsed; // not an entry: kept, never read
    parsed.kind = Kind::Entry;
    parsed.name = withoutSignatures(trimmed(line.first(equals)));
    parsed.value = trimmed(line.sliced(equals + 1));
    parsed.valueStart = equals + 1;
    return parsed;
}

} // namespace

IniDocument::IniDocument(QByteArrayView content)
{
    // A UTF-8 signature written by an editor is kept, and not read as text.
    if (content.startsWith("\xEF\xBB\xBF")) {
        m_signature = content.first(3).toByteArray();
        // The mark is held apart so that the first line's name is read without it.
        content = content.sliced(3);
    }
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\n' && content[end] != '\r')
            ++end;
        qsizetype next = end;
        // CR LF counts as one ending; a final line without one gets an empty ending, so "a\r\nb"
        // gives ("a", "\r\n") and ("b", "").
        if (next < content.size() && content[next] == '\r')
            ++next;
        if (next < content.size() && content[next] == '\n')
            ++next;
        m_lines.push_back({content.sliced(start, end - start).toByteArray(),
                           content.sliced(end, next - end).toByteArray()});
        start = next;
    }
}

int IniDocument::findKey(QByteArrayView section, QByteArrayView key) const
{
    int found = -1;
    bool inSection = section.isEmpty(); // keys before any header
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Parsed parsed = parseLine(m_lines[i].text);
        if (parsed.kind == Kind::Section)
            inSection = sameName(parsed.name, section);
        else if (parsed.kind == Kind::Entry && inSection && sameName(parsed.name, key))
            found = i;
    }
    return found;
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const int line = findKey(section, key);
    if (line < 0)
        return std::nullopt;
    return parseLine(m_lines[line].text).value.toByteArray();
}

QByteArray IniDocument::lineEnding() const
{
    // New lines copy the file's first line end; a file with none gets LF.
    for (const Line &line : m_lines)
        if (!line.ending.isEmpty())
            return line.ending;
    return QByteArrayLiteral("\n");
}

void IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    if (const int line = findKey(section, key); line >= 0) {
        QByteArray &text = m_lines[line].text;
        text = text.first(parseLine(text).valueStart) + value.toByteArray();
        return;
    }

    const QByteArray ending = lineEnding();
    const Line entry{key.toByteArray() + '=' + value.toByteArray(), ending};

    // After the last entry or header of the last section of that name, so
    // blank lines and the comment heading the next section stay with it.
    int insertAfter = -1;
    bool inSection = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const Parsed parsed = parseLine(m_lines[i].text);
        if (parsed.kind == Kind::Section) {
            inSection = sameName(parsed.name, section);
            if (inSection)
                insertAfter = i;
        } else if (inSection && parsed.kind == Kind::Entry) {
            insertAfter = i;
        }
    }
    // A last line without an end gets one first, so the added lines do not run onto it: "a=1" with
    // setValue("S", "b", "2") gives "a=1\n[S]\nb=2\n".
    if (!m_lines.empty() && m_lines.back().ending.isEmpty())
        m_lines.back().ending = ending;
    if (insertAfter >= 0) {
        m_lines.insert(m_lines.begin() + insertAfter + 1, entry);
        return;
    }
    m_lines.push_back({'[' + section.toByteArray() + ']', ending});
    m_lines.push_back(entry);
}

void IniDocument::removeValue(QByteArrayView section, QByteArrayView key)
{
    bool inSection = section.isEmpty();
    for (auto line = m_lines.begin(); line != m_lines.end();) {
        const Parsed parsed = parseLine(line->text);
        if (parsed.kind == Kind::Section)
            inSection = sameName(parsed.name, section);
        if (parsed.kind == Kind::Entry && inSection && sameName(parsed.name, key))
            line = m_lines.erase(line);
        else
            ++line;
    }
}

QByteArray IniDocument::content() const
{
    // With the mark back in front, an unchanged document returns exactly its input bytes.
    QByteArray text = m_signature;
    for (const Line &line : m_lines)
        text += line.text + line.ending;
    return text;
}
