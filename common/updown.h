#pragma once

#include <QWidget>

class QToolButton;

// The horizontal up-down stepper beside the binning field: two arrow
// buttons moving a position between its limits.
class UpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)

public:
    // The limits 0 to 100 until set.
    explicit UpDown(QWidget *parent = nullptr);
    UpDown(int minimum, int maximum, QWidget *parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The position is held within the new limits without an announcement
    // (a form sets them before anything listens). A maximum below the
    // minimum becomes the minimum.
    void setMinimum(int minimum);
    void setMaximum(int maximum);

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

protected:
    // The two buttons share the stepper's width (an odd pixel goes to the
    // right one) and take its height.
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_minimum;
    int m_maximum;
    int m_position;
    QToolButton *m_down;
    QToolButton *m_up;
};
