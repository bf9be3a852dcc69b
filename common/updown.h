#pragma once

#include <QWidget>

class QToolButton;

// The horizontal up-down stepper beside the binning field: two arrow
// buttons moving a position between its limits.
class UpDown : public QWidget
{
    Q_OBJECT

public:
    UpDown(int minimum, int maximum, QWidget *parent = nullptr);

    int position() const { return m_position; }
    // Moves to the position (held within the limits) and announces it,
    // also when it does not change, as the stepper writes its field anew.
    void setPosition(int position);
    void stepUp() { setPosition(m_position + 1); }
    void stepDown() { setPosition(m_position - 1); }

    QToolButton *downButton() const { return m_down; }
    QToolButton *upButton() const { return m_up; }

signals:
    void positionChanged(int position);

private:
    int m_minimum;
    int m_maximum;
    int m_position;
    QToolButton *m_down;
    QToolButton *m_up;
};
