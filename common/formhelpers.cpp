/*
 * Creates the controls of forms built in code. Each one gets its parent, an object name and a
 * fixed geometry.
 */
#include "formhelpers.h"

#include <QLabel>
#include <QLineEdit>

namespace form {

QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, int x, int y, int w, int h)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

QLineEdit *addLockedTextField(QWidget *parent, const QString &name, int x, int y, int w)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    // Text and number fields share a fixed height of 21 px; only their position and width are
    // chosen.
    field->setGeometry(x, y, w, 21);
    field->setReadOnly(true);
    return field;
}

NumberBox *addNumberBox(QWidget *parent, const QString &name, bool integer, int x, int y, int w, bool readOnly,
                        int decimals)
{
    auto *box = new NumberBox(integer ? NumberBox::Kind::Integer : NumberBox::Kind::Decimal, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 21);
    box->setReadOnly(readOnly);
    // A negative decimals count leaves the box's own default in place.
    if (decimals >= 0)
        box->setDecimals(decimals);
    return box;
}

} // namespace form
