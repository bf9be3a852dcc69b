#include "statuspanel.h"

#include "overlaygeometry.h"
#include "skyposition.h"
#include "statustexts.h"

#include <QEvent>

#include <algorithm>

// A picture of five-digit sides, a scale of four integer digits, a field of
// view of three, and the pointer at the south pole of a picture shown at the
// largest zoom.
QString longestStatusText(int panel)
{
    switch (panel) {
    case 0:
        return statustexts::resolutionText(88888, 88888);
    case 1:
        return overlaygeometry::scalePanelText(8888.888);
    case 2:
        return statustexts::pictureFovText(888.8, 888.8);
    case 3: {
        // The sexagesimal form of exact positions is the longer.
        const QString decimal = skyposition::pointerText(skyposition::SkyPoint{23.999 * 15, -89.999}, 9478);
        const QString exact = skyposition::exactPointerText(skyposition::SkyPoint{359.99, -89.99}, 9478);
        return exact.size() > decimal.size() ? exact : decimal;
    }
    default:
        return QString();
    }
}

StatusPanel::StatusPanel(int designWidth, const QString &longestText, QWidget *parent)
    : QLabel(parent)
    , m_designWidth(designWidth)
    , m_longestText(longestText)
{
    if (!m_longestText.isEmpty())
        setFixedWidth(m_designWidth);
}

bool StatusPanel::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish && !m_longestText.isEmpty()) {
        const QMargins margins = contentsMargins();
        // a pixel to spare on either side
        const int needed =
            fontMetrics().horizontalAdvance(m_longestText) + margins.left() + margins.right() + 2 * margin() + 2;
        setFixedWidth(std::max(m_designWidth, needed));
    }
    return handled;
}
