#pragma once

#include "optics.h"

#include <QStringList>

class TForm1;

// The main window as a screen reader and the keyboard meet it: one name per
// control (caption, axis and unit; results say they are results), a tab
// order that runs down the left column, then the middle buttons, then the
// right column, and keys for what only the mouse did.
namespace mainwindowaccessibility {

// Applied once, by the window's constructor. Returns the object names of
// the table that the window does not hold (none, unless the table is stale).
QStringList apply(TForm1 &form);

// The field-of-view results name the unit that Label8 shows.
void nameFieldOfView(TForm1 &form, FovUnit unit);

} // namespace mainwindowaccessibility
