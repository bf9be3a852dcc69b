#include "filterlist.h"

#include <QAbstractItemView>
#include <QEvent>

FilterList::FilterList(QWidget *parent)
    : QComboBox(parent)
{
}

void FilterList::changeEvent(QEvent *event)
{
    // The drop-down list's view exists once the list has been built.
    if (event->type() == QEvent::FontChange && !findChild<QAbstractItemView *>()) {
        updateGeometry();
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}
