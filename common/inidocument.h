#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

// An INI file kept as the user wrote it: the one reader of korvane.ini and
// the configuration files. Reading finds a key's value; setting a value
// changes only that value's line (or adds one), so duplicate keys, lines
// without "=", comments and the file's line ends stay as they were.
//
// Names and values are bytes; each file's owner decodes its own text
// (Windows-1252 for configurations, UTF-8 for korvane.ini). Lines end in
// LF, CR LF or a lone CR; a line starting with ";" or "#" is a comment.
//
// Section and key names compare without regard to ASCII letter case;
// sections of the same name count as one; of a key given twice, the last
// counts. Names and values are trimmed of spaces and tabs. A header line
// without its closing bracket ("[Notes") names the section all the same;
// a UTF-8 byte-order mark at the start of a line is not part of its name.
class IniDocument
{
public:
    explicit IniDocument(QByteArrayView content = {});

    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

    // The 1-based line of the key that counts, for messages; 0 when absent.
    int lineOf(QByteArrayView section, QByteArrayView key) const { return findKey(section, key) + 1; }

    // Replaces the value of the key that counts; a missing key is added at
    // the end of the last section of that name, a missing section at the
    // end of the file.
    void setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    // Takes out every line of `key` in every section of that name.
    void removeValue(QByteArrayView section, QByteArrayView key);

    QByteArray content() const;

private:
    struct Line
    {
        QByteArray text;   // without its line end
        QByteArray ending; // "\r\n", "\n", "\r" or empty (the last line)
    };
    // Index of the line that holds the key, or -1.
    int findKey(QByteArrayView section, QByteArrayView key) const;
    QByteArray lineEnding() const;

    QByteArray m_signature; // a UTF-8 byte-order mark the file began with
    std::vector<Line> m_lines;
};
