/*
 * Builds the saved framed picture. captionLines turns a framing plan into text lines, and
 * planPanels converts the plan's field from arc-minutes to picture pixels and lays out its mosaic.
 * framedPicture draws those panels in red over the picture, with the caption on a black strip
 * below. framedPicturePng then encodes that image.
 */
#include "framedpicture.h"

#include "overlaygeometry.h"
#include "sexagesimal.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace framedpicture {

namespace {
// The picture area shows a picture about 738 pixels across with a 2-pixel
// frame; at the picture's own size the lines keep that share of it.
int lineWidth(QSize picture)
{
    // A 3000 x 2000 picture gives 2 x 2000 / 738 = 5.42, rounded to 5 pixels; any short side below
    // 923 pixels gives 2.
    return std::max(2, int(std::lround(2.0 * std::min(picture.width(), picture.height()) / 738)));
}

int letterPixels(QSize picture)
{
    // Letters are a sixtieth of the short side, at least 12 pixels: a short side of 2000 gives 33.
    return std::max(12, std::min(picture.width(), picture.height()) / 60);
}

QString number(double value, int decimals)
{
    // QString::number writes a point whatever the locale, so the caption's numbers do not vary by
    // system.
    return QString::number(value, 'f', decimals);
}
} // namespace

QStringList captionLines(const FramingPlan &plan)
{
    QStringList lines;
    if (!plan.targetName.isEmpty())
        lines << QStringLiteral("Target: ") + plan.targetName;
    // The centre line needs sky coordinates and at least one panel row; it is taken from the first
    // row.
    if (plan.hasSkyCoordinates && !plan.panels.rows.empty()) {
        const panellist::PanelPosition &whole = plan.panels.rows.front();
        lines << QStringLiteral("Centre: RA %1 Dec %2 (J2000%3)")
                     .arg(sexagesimal::raText(whole.centre.raDeg), sexagesimal::decText(whole.centre.decDeg),
                          plan.panels.approximate ? QStringLiteral(", approximate") : QString());
    }
    const overlaygeometry::FrameSides sides
        = overlaygeometry::frameSides({plan.fovXArcmin, plan.fovYArcmin}, plan.rotated);
    // The size text is always formatted in the C locale, matching the other caption numbers.
    QString field = QStringLiteral("Field: ") + mosaicgeometry::mosaicSizeText(plan.layout, sides, QLocale::c());
    // A single 1 x 1 frame gets no panel count or overlap.
    if (plan.layout.across * plan.layout.down > 1)
        field += QStringLiteral(", %1 x %2 panels, %3% overlap")
                     .arg(plan.layout.across)
                     .arg(plan.layout.down)
                     .arg(number(plan.layout.overlapPercent, 1));
    lines << field;
    lines << QStringLiteral("Angle: %1° (north through east)")
                 .arg(sexagesimal::angleText(mosaicgeometry::cameraAngleDeg(plan.layout, plan.rotated)));
    lines << QStringLiteral("Sensor: %1, binning %2; telescope: %3 mm focal length, %4 mm aperture")
                 .arg(plan.sensor)
                 .arg(plan.binning)
                 .arg(number(plan.focalLengthMm, 0), number(plan.apertureMm, 0));
    return lines;
}

std::vector<mosaicgeometry::Panel> planPanels(const FramingPlan &plan)
{
    // A zero, negative or NaN scale gives no frames, which also keeps the division below finite.
    if (!(plan.scaleArcsecPerPixel > 0))
        return {};
    const overlaygeometry::FrameSides sides
        = overlaygeometry::frameSides({plan.fovXArcmin, plan.fovYArcmin}, plan.rotated);
    // Arc-minutes times 60 give arc-seconds, and dividing by the scale gives pixels: 30
    // arc-minutes at 1.2 arc-seconds per pixel is 1500 pixels.
    const QSizeF panel(sides.across * 60 / plan.scaleArcsecPerPixel, sides.upDown * 60 / plan.scaleArcsecPerPixel);
    return mosaicgeometry::panels(plan.layout, panel, plan.mosaicCentre);
}

QImage framedPicture(const QImage &picture, const std::vector<mosaicgeometry::Panel> &panels,
                     const QStringList &caption)
{
    if (picture.isNull())
        return QImage();
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(letterPixels(picture.size()));
    const QFontMetrics metrics(font);
    const int margin = metrics.height() / 2;
    // With 3 lines, a line spacing of 40 and a font height of 38, the margin is 19 and the strip
    // is 120 + 38 = 158 pixels; no caption, no strip.
    const int strip = caption.isEmpty() ? 0 : int(caption.size()) * metrics.lineSpacing() + 2 * margin;

    // RGB32 has no alpha; the fill leaves the strip black, and the picture covers the top part.
    QImage framed(picture.width(), picture.height() + strip, QImage::Format_RGB32);
    framed.fill(Qt::black);
    QPainter painter(&framed);
    painter.drawImage(QPoint(0, 0), picture);

    QPen pen(QColor(255, 0, 0));
    pen.setWidth(lineWidth(picture.size()));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    // The clip keeps frames and numbers that reach past the picture out of the caption strip.
    painter.setClipRect(picture.rect());
    for (const mosaicgeometry::Panel &panel : panels)
        painter.drawPolygon(panel.corners);
    // Numbers are drawn only for mosaics, centred in a box four letter-heights wide and two high
    // about each panel's numberAt.
    if (panels.size() > 1)
        for (const mosaicgeometry::Panel &panel : panels)
            painter.drawText(QRectF(panel.numberAt - QPointF(metrics.height() * 2, metrics.height()),
                                    QSizeF(metrics.height() * 4, metrics.height() * 2)),
                             Qt::AlignCenter, QString::number(panel.number));

    // Clipping is lifted because the caption lies below the picture's rectangle.
    painter.setClipping(false);
    painter.setPen(Qt::white);
    int baseline = picture.height() + margin + metrics.ascent();
    for (const QString &line : caption) {
        // Plain text, cut to the picture's width.
        painter.drawText(QPoint(margin, baseline), metrics.elidedText(line, Qt::ElideRight,
                                                                      picture.width() - 2 * margin));
        baseline += metrics.lineSpacing();
    }
    // The painter is ended before the image is returned, so every stroke is in it.
    painter.end();
    return framed;
}

QByteArray framedPicturePng(const QImage &framed)
{
    QByteArray png;
    // The buffer writes straight into png, so no file is touched here.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    framed.save(&buffer, "PNG");
    return png;
}

} // namespace framedpicture
