#pragma once

#include "sensorrecord.h"

#include <QString>
#include <QVector>

// Builds the sensor database from data/sensors.csv (columns manufacturer,
// model, pixels_x, pixels_y, pixel_um_x, pixel_um_y, characteristics,
// cameras), sorted as the program writes it.
QVector<sensore> sensorsFromCsv(const QString &path);
