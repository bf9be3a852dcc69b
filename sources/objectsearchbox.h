#pragma once

#include "objectcatalogue.h"

class NumberBox;
class QComboBox;
class QLineEdit;

// "Search" on a page with RA and Dec boxes: looks up the number in the
// catalogue chosen in `catalogue` and, when the object is found, fills the
// boxes and remembers it in `found`. A question or an error is shown
// through the dialogs; the boxes stay as they were.
void searchObjectInto(const ObjectTables &objects, FoundObjectData &found, QComboBox *catalogue, QLineEdit *text,
                      NumberBox *ra, NumberBox *dec);
