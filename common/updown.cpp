/*
 * Implements a two-button stepper whose position stays between its minimum and maximum. The
 * buttons call stepDown and stepUp, which go through setPosition; only setPosition emits
 * positionChanged.
 */
#include "updown.h"

#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

UpDown::UpDown(QWidget *parent)
    : UpDown(0, 100, parent)
{
}

UpDown::UpDown(int minimum, int maximum, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_position(minimum)
    , m_down(new QToolButton(this))
    , m_up(new QToolButton(this))
{
    m_down->setArrowType(Qt::LeftArrow);
    m_up->setArrowType(Qt::RightArrow);
    m_down->setObjectName(QStringLiteral("UpDownDown"));
    m_up->setObjectName(QStringLiteral("UpDownUp"));
    // Auto-repeat makes a held button keep firing clicked, one step per repeat.
    m_down->setAutoRepeat(true);
    m_up->setAutoRepeat(true);
    connect(m_down, &QToolButton::clicked, this, [this] { stepDown(); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepUp(); });
}

void UpDown::setPosition(int position)
{
    // At the maximum, stepUp clamps back to the same value and still emits it.
    m_position = std::clamp(position, m_minimum, m_maximum);
    emit positionChanged(m_position);
}

void UpDown::setMinimum(int minimum)
{
    m_minimum = minimum;
    // A minimum raised past the maximum drags the maximum up with it: minimum 10 over maximum 5
    // gives limits 10 to 10.
    m_maximum = std::max(m_minimum, m_maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void UpDown::setMaximum(int maximum)
{
    m_maximum = std::max(m_minimum, maximum);
    m_position = std::clamp(m_position, m_minimum, m_maximum);
}

void UpDown::resizeEvent(QResizeEvent *event)
{
    const int half = width() / 2;
    m_down->setGeometry(0, 0, half, height());
    m_up->setGeometry(half, 0, width() - half, height());
    QWidget::resizeEvent(event);
}
