#pragma once

#include "optics.h"

#include <functional>

class QObject;
namespace Ui {
class TForm1;
}

// What the main window's form cannot say for a screen reader and the
// keyboard (names, buddies and the tab order of its own controls are in
// mainwindow.ui): the binning stepper's two buttons, which the stepper makes
// itself; the field-of-view results, named in the unit the window shows; and
// keys for what only the mouse did.
namespace mainwindowaccessibility {

// Applied once, by the window's constructor, after the form is set up;
// `window` owns the keys, `showChosenAgain` is the list's click handler
// (StringGrid1Click).
void apply(Ui::TForm1 &form, QObject *window, const std::function<void()> &showChosenAgain);

// The field-of-view results name the unit that Label8 shows.
void nameFieldOfView(Ui::TForm1 &form, FovUnit unit);

} // namespace mainwindowaccessibility
