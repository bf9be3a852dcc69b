#pragma once

#include <QImage>
#include <QString>

// fov.jpg, the picture the image window shows before any other: a dark sky
// with a few faint stars and a text that sends the user to the catalogue
// list or to an online source. Drawing text needs a QGuiApplication (the
// offscreen platform will do).
QImage drawPlaceholder(int size = 900);

// Writes the placeholder as a JPEG.
void writePlaceholder(const QString &path, int size = 900);
