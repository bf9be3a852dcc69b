/*
 * Places the dialog at dx, dy from the opener's frame corner and runs it modally.
 */
#include "modalplacement.h"

#include <QDialog>

void runModalBeside(QDialog *window, const QWidget *opener, int dy, int dx)
{
    if (!window || !opener)
        return;
    const QRect frame = opener->frameGeometry();
    window->move(frame.left() + dx, frame.top() + dy);
    window->exec();
}
