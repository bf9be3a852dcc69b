/*
 * Fills a drop-down with its items and default without emitting change signals.
 */
#include "choicelist.h"

#include <QComboBox>
#include <QSignalBlocker>

void fillChoices(QComboBox *list, const Choices &choices)
{
    const QSignalBlocker quiet(list);
    list->addItems(choices.items);
    list->setCurrentIndex(choices.defaultIndex);
}
