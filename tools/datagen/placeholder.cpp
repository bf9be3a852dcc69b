/*
 * Renders the placeholder picture in memory and writes it as a JPEG. drawPlaceholder paints in
 * layers with one QPainter: a navy-to-black vertical gradient, a seeded field of small grey-blue
 * stars, a translucent rounded box with a yellow border, a yellow title, and wrapped light text.
 * writePlaceholder calls drawPlaceholder, encodes the image into a byte buffer, and writes the
 * file only after encoding succeeds.
 */
#include "placeholder.h"

#include "korvaneerror.h"
#include "savefile.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

QImage drawPlaceholder(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, size);
    sky.setColorAt(0, QColor(6, 10, 28));
    sky.setColorAt(1, QColor(0, 0, 0));
    painter.fillRect(image.rect(), sky);

    // The same stars on every build.
    QRandomGenerator random(1800);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 700; ++i) {
        const double x = random.bounded(double(size));
        const double y = random.bounded(double(size));
        // Raising a draw in [0, 1) to the sixth power pulls most radii toward 0.8 px, and only a
        // few come near 3.0. For example, a draw of 0.5 gives 0.8 + 2.2 × 0.0156 ≈ 0.83.
        const double r = 0.8 + 2.2 * std::pow(random.bounded(1.0), 6);
        // Grey runs from 90 to 229. Blue is 25 higher, capped at 255, which gives the stars their
        // slight blue tint.
        const int grey = 90 + random.bounded(140);
        painter.setBrush(QColor(grey, grey, std::min(255, grey + 25)));
        painter.drawEllipse(QPointF(x, y), r, r);
    }

    // Every length below scales with unit. At the default size of 900, unit is 0.5, so the border
    // is 2 px, the title 48 px and the body text 29 px.
    const double unit = size / 1800.0;
    const QRectF box(size * 0.08, size * 0.25, size * 0.84, size * 0.5);
    painter.setBrush(QColor(0, 0, 0, 170));
    painter.setPen(QPen(QColor(255, 220, 0), 4 * unit));
    painter.drawRoundedRect(box, 30 * unit, 30 * unit);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(int(96 * unit));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(255, 220, 0));
    const QRectF titleBox(box.left(), box.top() + 60 * unit, box.width(), 130 * unit);
    painter.drawText(titleBox, Qt::AlignCenter, QStringLiteral("No picture shown"));

    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(int(58 * unit));
    painter.setFont(body);
    painter.setPen(QColor(235, 235, 235));
    const QRectF bodyBox(box.left() + 70 * unit, titleBox.bottom() + 30 * unit, box.width() - 140 * unit,
                         box.bottom() - titleBox.bottom() - 80 * unit);
    painter.drawText(bodyBox, Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Choose a picture from the Images list, or fetch one from an online "
                                    "source: Surveys, Sky Maps, Sun, Moon or Sol.Sys.\n\n"
                                    "A catalogue picture that is not on this computer comes with "
                                    "\"Download Image From Server\"."));
    // Painting is ended here so the image is complete when it is returned.
    painter.end();
    return image;
}

void writePlaceholder(const QString &path, int size)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded into memory first. A failure throws before anything is written to
    // path.
    if (!drawPlaceholder(size).save(&buffer, "JPG", 90))
        throw KorvaneError(QStringLiteral("Cannot encode the placeholder picture as JPEG"));
    writeFileAtomically(path, jpeg);
}
