#pragma once

#include <QByteArray>
#include <QString>

// The words of RTF the reader knows by name, apart from the parser's state
// machine: what a control word stands for, which destinations hold no text,
// and the link target of a HYPERLINK field.
namespace rtfvocabulary {

// The character a control word stands for, or 0 for any other word.
char16_t symbolCharacter(const QByteArray &word);

// Non-text destinations that appear without \* and must not be shown.
bool isSkippedDestination(const QByteArray &word);

// The value of a hexadecimal digit, or -1.
int hexDigit(char c);

// An ASCII letter, as control words are made of.
bool isLetter(char c);

// The target of a "HYPERLINK "url" [\l "place"]" field instruction, or empty.
QString hyperlinkTarget(const QString &instruction);

} // namespace rtfvocabulary
