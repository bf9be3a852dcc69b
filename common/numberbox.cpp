/*
 * Holds the value in m_value and derives the shown text from it through refreshText, which also
 * clears the modified flag so that commit can tell a user edit from text the program wrote.
 * Setters store or clamp, then refresh. commit runs on Enter and on focus loss; it parses the
 * typed text and either sets it as the value or restores the held value's text.
 */
#include "numberbox.h"

#include "numbertext.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

NumberBox::NumberBox(QWidget *parent)
    : NumberBox(Kind::Decimal, parent)
{
}

NumberBox::NumberBox(Kind kind, QWidget *parent)
    : QLineEdit(parent)
    , m_kind(kind)
    , m_decimals(numbertext::defaultDecimals())
{
    refreshText();
}

void NumberBox::setValue(double value)
{
    // std::clamp would pass NaN through unchanged, so it becomes 0 first.
    if (std::isnan(value))
        value = 0;
    m_value = std::clamp(value, m_minimum, m_maximum);
    refreshText();
    emit valueChanged(m_value);
}

void NumberBox::setKind(Kind kind)
{
    m_kind = kind;
    refreshText();
}

void NumberBox::setDecimals(int decimals)
{
    m_decimals = std::max(0, decimals);
    refreshText();
}

void NumberBox::setRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum collapses the range: setRange(5, 3) gives 5 to 5.
    m_maximum = std::max(minimum, maximum);
    // The held value is pulled into a narrowed range.
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    refreshText();
}

void NumberBox::setDisplayFormat(const QString &pattern)
{
    m_displayFormat = pattern;
    refreshText();
}

QString NumberBox::valueText() const
{
    if (m_displayFormat.isEmpty())
        return numbertext::fixed(m_value, m_kind == Kind::Integer ? 0 : m_decimals);
    QString text = numbertext::pattern(m_value, m_displayFormat);
    // The pattern's zeros before the point are a minimum count of integer
    // digits ("00.000" shows 5.575 as 05.575).
    const QStringList sections = m_displayFormat.split(u';');
    const QString section = sections[m_value < 0 && sections.size() > 1 ? 1 : 0];
    const qsizetype point = section.indexOf(u'.');
    // The zeros before the point set the digit count: "00.000" counts 2, and 5.575 shown as
    // "5.575" has one digit, so one zero is inserted, giving "05.575".
    const int minimumDigits = int(section.left(point < 0 ? section.size() : point).count(u'0'));
    qsizetype first = 0;
    // Skips a prefix or sign so that the zeros go in front of the first digit.
    while (first < text.size() && !text[first].isDigit())
        ++first;
    qsizetype end = first;
    while (end < text.size() && text[end].isDigit())
        ++end;
    if (end - first < minimumDigits)
        text.insert(first, QString(minimumDigits - (end - first), u'0'));
    return text;
}

void NumberBox::commit()
{
    // An untouched text is the rounded picture of the held value: taking it
    // back would lose the unrounded value.
    if (!isModified() || isReadOnly())
        return;
    setModified(false);
    if (const auto typed = numbertext::parse(text()))
        setValue(*typed);
    else
        refreshText();
}

void NumberBox::focusOutEvent(QFocusEvent *event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

void NumberBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        // The key is consumed here rather than handed to QLineEdit.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::changeEvent(QEvent *event)
{
    // The user's decimal separator may have changed, so the text is rebuilt.
    if (event->type() == QEvent::LocaleChange)
        refreshText();
    QLineEdit::changeEvent(event);
}

void NumberBox::refreshText()
{
    setText(valueText());
    setModified(false);
}
