#include "updown.h"

#include <QToolButton>

#include <algorithm>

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
    m_down->setAutoRepeat(true);
    m_up->setAutoRepeat(true);
    connect(m_down, &QToolButton::clicked, this, [this] { stepDown(); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepUp(); });
}

void UpDown::setPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
    emit positionChanged(m_position);
}
