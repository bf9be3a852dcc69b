/*
 * Draws one night as altitude against time: twilight bands behind, a ten-degree and hourly grid,
 * the horizon under the target, the Moon, the target's curves, the minimum altitude and the
 * current time, with a legend above. setModel() replaces the whole model and asks for a repaint.
 * Every drawing step maps through xAt(), yAt() and plotArea(), which follow the widget's current
 * size, so nothing is kept between paints. Pointer moves report the time under the pointer through
 * pointedAt(), an invalid time outside the plot or on leaving.
 */
#include "nightchart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Room for the degree labels on the left, the legend above and the hour labels below.
constexpr double LeftMargin = 44, RightMargin = 12, TopMargin = 26, BottomMargin = 24;
constexpr double MaxAltitude = 90.0;

QColor bandColour(SkyBand band)
{
    switch (band) {
    case SkyBand::Day:
        return QColor(0x5a, 0x7f, 0xb0);
    case SkyBand::Civil:
        return QColor(0x3b, 0x58, 0x86);
    case SkyBand::Nautical:
        return QColor(0x25, 0x3b, 0x62);
    case SkyBand::Astronomical:
        return QColor(0x15, 0x22, 0x3e);
    case SkyBand::Night:
        break;
    }
    return QColor(0x04, 0x06, 0x0c);
}

const QColor TargetColour(0xff, 0xe0, 0x30);
const QColor MoonColour(0xc8, 0xc8, 0xc8);
const QColor MinimumColour(0xe0, 0x40, 0x40);
const QColor HorizonColour(0x8a, 0x6a, 0x3a);
const QColor NowColour(0xff, 0x80, 0x20);
const QColor AxisColour(0xe0, 0xe0, 0x60);

} // namespace

NightChart::NightChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NightChart"));
    setAccessibleName(QStringLiteral("Night chart"));
    // Move events arrive without a pressed button, so pointedAt() follows the pointer.
    setMouseTracking(true);
    // paintEvent() fills the whole rect itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NightChart::setModel(NightChartModel model)
{
    m_model = std::move(model);
    update();
}

QRectF NightChart::plotArea() const
{
    // Each side is held to at least one pixel, so a tiny widget never gives timeAt() a zero width
    // to divide by.
    return QRectF(LeftMargin, TopMargin, std::max(1.0, width() - LeftMargin - RightMargin),
                  std::max(1.0, height() - TopMargin - BottomMargin));
}

double NightChart::xAt(const QDateTime &utc) const
{
    const QRectF plot = plotArea();
    // An empty or reversed night puts every time on the left edge; otherwise a night of 18:00 to
    // 06:00 places 00:00 halfway across.
    const qint64 span = m_model.startUtc.msecsTo(m_model.endUtc);
    if (span <= 0)
        return plot.left();
    return plot.left() + plot.width() * double(m_model.startUtc.msecsTo(utc)) / double(span);
}

double NightChart::yAt(double altitudeDeg) const
{
    const QRectF plot = plotArea();
    // Altitudes are held to -2..90, so a body far below the horizon is drawn just under the bottom
    // line, and 45 degrees lies halfway up.
    return plot.bottom() - plot.height() * std::clamp(altitudeDeg, -2.0, MaxAltitude) / MaxAltitude;
}

QDateTime NightChart::timeAt(double x) const
{
    const QRectF plot = plotArea();
    // Invalid in the margins or before a model is set, and passed on as such by mouseMoveEvent().
    if (!m_model.startUtc.isValid() || x < plot.left() || x > plot.right())
        return {};
    const qint64 span = m_model.startUtc.msecsTo(m_model.endUtc);
    return m_model.startUtc.addMSecs(qint64((x - plot.left()) / plot.width() * double(span)));
}

void NightChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRectF plot = plotArea();
    // With no night set only the black background shows.
    if (!m_model.startUtc.isValid())
        return;
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const ChartBand &band : m_model.bands) {
        const double x0 = xAt(band.startUtc), x1 = xAt(band.endUtc);
        p.fillRect(QRectF(x0, plot.top(), x1 - x0, plot.height()), bandColour(band.band));
    }

    // The grid: every 10 degrees, and every local hour.
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    QFont small = font();
    small.setPixelSize(11);
    p.setFont(small);
    const QFontMetricsF metrics(small);
    for (int alt = 0; alt <= 90; alt += 10) {
        const double y = yAt(alt);
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(AxisColour);
        const QString label = QString::number(alt) + QChar(0x00B0);
        p.drawText(QRectF(0, y - 8, LeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    const QDateTime startLocal = m_model.startUtc.toTimeZone(m_model.zone);
    // Back to the start of the local hour, then on one hour if that fell before the start:
    // 19:42:10 becomes 19:00:00 and then 20:00:00, so the first line is the first whole hour
    // inside the night.
    QDateTime hour = startLocal.addSecs(-(startLocal.time().minute() * 60 + startLocal.time().second()));
    if (hour < startLocal)
        hour = hour.addSecs(3600);
    const double hourWidth = plot.width() * 3600000.0 / std::max<qint64>(1, m_model.startUtc.msecsTo(m_model.endUtc));
    // Labels thin out as hours narrow: every hour from 34 px, every second from 17 px, else every
    // third; the test is on the local hour, so with three the labels fall on 00, 03, 06 and so on.
    const int labelEvery = hourWidth >= 34 ? 1 : hourWidth >= 17 ? 2 : 3;
    for (int n = 0; hour.toUTC() <= m_model.endUtc; hour = hour.addSecs(3600), ++n) {
        const double x = xAt(hour.toUTC());
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (hour.time().hour() % labelEvery == 0) {
            p.setPen(AxisColour);
            p.drawText(QRectF(x - 20, plot.bottom() + 3, 40, BottomMargin - 4), Qt::AlignHCenter | Qt::AlignTop,
                       hour.toString(QStringLiteral("HH")));
        }
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    // The curves are clipped to the plot with two pixels to spare above and below, so a line along
    // the top or bottom edge keeps its full width.
    p.setClipRect(plot.adjusted(0, -2, 0, 2));
    // Joins the points in order with straight segments; an empty list gives an empty path.
    const auto path = [this](const std::vector<TimedAltitude> &points) {
        QPainterPath line;
        for (size_t i = 0; i < points.size(); ++i) {
            const QPointF at(xAt(points[i].utc), yAt(points[i].altitudeDeg));
            if (i == 0)
                line.moveTo(at);
            else
                line.lineTo(at);
        }
        return line;
    };

    // The minimum altitude.
    p.setPen(QPen(MinimumColour, 1, Qt::DotLine));
    const double yMin = yAt(m_model.minimumAltitudeDeg);
    p.drawLine(QPointF(plot.left(), yMin), QPointF(plot.right(), yMin));

    if (!m_model.horizonUnderTarget.empty()) {
        p.setPen(QPen(HorizonColour, 1.5));
        p.drawPath(path(m_model.horizonUnderTarget));
    }
    p.setPen(QPen(MoonColour, 1.5));
    p.drawPath(path(m_model.moon));
    for (const ChartCurve &curve : m_model.targetCurves) {
        // The model marks which curves are solid; they get a thick pen, the others a thin dashed
        // one.
        p.setPen(curve.solid ? QPen(TargetColour, 2.5) : QPen(TargetColour, 1.2, Qt::DashLine));
        p.drawPath(path(curve.points));
    }
    if (m_model.nowUtc) {
        p.setPen(QPen(NowColour, 1.5));
        const double x = xAt(*m_model.nowUtc);
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    // The frame and legend lie outside the plot, so clipping is turned off first.
    p.setClipping(false);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // The legend above the plot.
    double x = plot.left();
    const double y = TopMargin / 2;
    // Each entry draws an 18 px sample of its pen and then its text, and moves x past the text
    // with 14 px to spare before the next.
    const auto entry = [&](const QPen &pen, const QString &text) {
        p.setPen(pen);
        p.drawLine(QPointF(x, y), QPointF(x + 18, y));
        p.setPen(AxisColour);
        const double w = metrics.horizontalAdvance(text);
        p.drawText(QRectF(x + 22, 0, w + 2, TopMargin), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += 22 + w + 14;
    };
    if (m_model.target)
        entry(QPen(TargetColour, 2.5), m_model.target->name.isEmpty() ? QStringLiteral("Target") : m_model.target->name);
    // The fraction 0..1 as a rounded percent in the user's locale: 0.437 shows as 44.
    entry(QPen(MoonColour, 1.5), QStringLiteral("Moon %1 %").arg(QLocale().toString(std::lround(m_model.moonFraction * 100))));
    entry(QPen(MinimumColour, 1, Qt::DotLine),
          QStringLiteral("Minimum %1").arg(QLocale().toString(m_model.minimumAltitudeDeg, 'f', 0)) + QChar(0x00B0));
    if (!m_model.horizonUnderTarget.empty())
        entry(QPen(HorizonColour, 1.5), QStringLiteral("Horizon"));
    if (m_model.nowUtc)
        entry(QPen(NowColour, 1.5), QStringLiteral("Now"));
}

void NightChart::mouseMoveEvent(QMouseEvent *event)
{
    const QDateTime at = timeAt(event->position().x());
    // Sent on every move, an invalid time included while the pointer is in a margin.
    emit pointedAt(at);
    QWidget::mouseMoveEvent(event);
}

void NightChart::leaveEvent(QEvent *event)
{
    // An invalid time tells listeners the pointer has left the chart.
    emit pointedAt(QDateTime());
    QWidget::leaveEvent(event);
}
