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
    m_maximum = std::max(minimum, maximum);
    m_value = std::clamp(m_value, m_minimum, m_maximum);
    refreshText();
}

QString NumberBox::valueText() const
{
    return numbertext::fixed(m_value, m_kind == Kind::Integer ? 0 : m_decimals);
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
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        refreshText();
    QLineEdit::changeEvent(event);
}

void NumberBox::refreshText()
{
    setText(valueText());
    setModified(false);
}
