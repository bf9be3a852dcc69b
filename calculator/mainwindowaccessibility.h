#pragma once

#include "optics.h"

class TForm1;

// What the main window's form cannot say for a screen reader and the
// keyboard (names, buddies and the tab order of its own controls are in
// mainwindow.ui): the binning stepper's two buttons, which the stepper makes
// itself; the field-of-view results, named in the unit the window shows; and
// keys for what only the mouse did.
namespace mainwindowaccessibility {

// Applied once, by the window's constructor, after the form is set up.
void apply(TForm1 &form);

// The field-of-view results name the unit that Label8 shows.
void nameFieldOfView(TForm1 &form, FovUnit unit);

} // namespace mainwindowaccessibility
