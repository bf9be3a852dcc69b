#pragma once

#include <QString>
#include <QStringList>

// The windows are designed for "Segoe UI". Where it is missing, a window
// names the installed face it wants instead of the missing one: asking for a
// missing face makes the font system search for a substitute at every new
// size, weight or slant, which is the slowest part of showing a window.

// The first of `families` that is installed, or an empty text when none is
// (the caller then keeps the system font).
QString installedFontFamily(const QStringList &families);

// A style-sheet "font-family: ...;" declaration for the first installed of
// `families`, or an empty text when none is installed.
QString fontFamilyDeclaration(const QStringList &families);

// The declaration both windows' style sheets use: Segoe UI, or where it is
// missing a face of its widths, so that captions stay inside their controls.
// Liberation Sans and Nimbus Sans share Arial's widths; the first, a
// TrueType face, is the quicker to draw.
QString windowFontFamilyDeclaration();
