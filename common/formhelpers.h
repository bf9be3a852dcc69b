#pragma once

#include "numberbox.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

// Small builders for the fixed-position controls of the program's forms:
// each control gets its designer name and its place in one call.
namespace form {

QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int x, int y, int w, int h = 17);
// A read-only one-line text field of the standard height.
QLineEdit *addLockedTextField(QWidget *parent, const QString &name, int x, int y, int w);
// decimals < 0 keeps the field's default.
NumberBox *addNumberBox(QWidget *parent, const QString &name, bool integer, int x, int y, int w,
                        bool readOnly = false, int decimals = -1);

} // namespace form
