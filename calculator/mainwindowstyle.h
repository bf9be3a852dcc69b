#pragma once

#include <QString>

class QWidget;

namespace mainwindowstyle {

// The dynamic property, and its value, that marks the controls drawn in the
// darker "Tablet Dark" look: the grid, the three editable number fields, the
// binning stepper, the four filter lists and the "FOV" button.
inline constexpr const char *StyleProperty = "korvaneStyle";
inline constexpr const char *TabletDark = "Tablet Dark";

// The main window's own look: navy background, yellow text, red bold group
// captions, cream labels, sky-blue bold inputs, and the "Tablet Dark" look
// of the marked controls.
QString mainWindowStyleSheet();

// Marks a control for the "Tablet Dark" look.
void setTabletDark(QWidget *widget);

} // namespace mainwindowstyle
