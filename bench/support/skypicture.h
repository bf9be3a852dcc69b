#pragma once

#include <QImage>
#include <QRandomGenerator>

// An 1800 x 1800 sky-like picture, a survey picture's size, with detail
// everywhere (a faint checker and scattered stars), so that scaling and
// JPEG coding do real work.
inline QImage syntheticSkyPicture()
{
    QImage sky(1800, 1800, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < sky.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(sky.scanLine(y));
        for (int x = 0; x < sky.width(); ++x) {
            const int base = 20 + ((x / 40 + y / 40) % 2) * 15;
            const int star = random->bounded(1000) == 0 ? 200 : 0;
            line[x] = qRgb(base + star, base + star, base + 10 + star);
        }
    }
    return sky;
}
