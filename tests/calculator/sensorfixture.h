/*
 * Builds a sensor record from the few fields the tests set. It defaults to 1000 × 1000 pixels of 5
 * µm, type CMOS and no camera text.
 */
#pragma once

#include "sensorrecord.h"

// A sensor record for fixtures; fields left out stay zero.
inline sensore makeSensor(const QString &manufacturer, const QString &model, int px = 1000, int py = 1000,
                          double sizeX = 5, double sizeY = 5, const QString &caratt = QStringLiteral("CMOS"),
                          const QString &cameras = QString())
{
    sensore s;
    s.produtt = manufacturer;
    s.modello = model;
    s.numpx = px;
    s.numpy = py;
    s.micpx = sizeX;
    s.micpy = sizeY;
    s.caratt = caratt;
    s.usato = cameras;
    return s;
}
