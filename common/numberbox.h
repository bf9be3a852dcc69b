#pragma once

#include <QLineEdit>

#include <limits>

// A number field: holds an unrounded double within its limits and shows it
// rounded (halves to even) with its decimals and the user's decimal
// separator. The integer kind shows whole numbers. Every value set, by the
// program or by a committed user edit (Enter or leaving the field), raises
// valueChanged; text that is not a number goes back to the held value.
class NumberBox : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)

public:
    enum class Kind { Integer, Decimal };
    Q_ENUM(Kind)

    explicit NumberBox(QWidget *parent = nullptr);
    NumberBox(Kind kind, QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    // Decimals of a decimal field; the default is the toolkit's ("2 dec.").
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);

    // A display pattern of '0', '#' and '.', with an optional literal
    // prefix and a second section for negative values: "00.000" shows at
    // least two integer digits, "+0.000;-0.000" always a sign. Its decimals
    // take the place of the field's. Empty: plain fixed notation.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &pattern);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setRange(double minimum, double maximum);
    // One limit at a time, as a form sets them (a maximum below the
    // minimum becomes the minimum).
    void setMinimum(double minimum) { setRange(minimum, m_maximum); }
    void setMaximum(double maximum) { setRange(m_minimum, maximum); }

    // The text the held value shows.
    QString valueText() const;

    // Takes the typed text as the new value (what Enter and focus-out do).
    void commit();

signals:
    void valueChanged(double value);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshText();

    Kind m_kind = Kind::Decimal;
    int m_decimals;
    QString m_displayFormat;
    double m_value = 0;
    double m_minimum = -std::numeric_limits<double>::max();
    double m_maximum = std::numeric_limits<double>::max();
};
