#pragma once

#include "surveytable.h"

class QComboBox;

// Fills a page's drop-down list with its items and selects the default,
// quietly: filling is set-up, not a choice the page reacts to.
void fillChoices(QComboBox *list, const Choices &choices);
