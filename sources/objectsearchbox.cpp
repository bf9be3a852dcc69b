/*
 * Runs a page's catalogue search inside guarded, putting the search's questions to the confirm
 * dialog; the RA and Dec boxes are written only when SearchObject reports a find.
 */
#include "objectsearchbox.h"

#include "dialogs.h"
#include "guarded.h"
#include "numberbox.h"

#include <QComboBox>
#include <QLineEdit>

void searchObjectInto(const ObjectTables &objects, FoundObjectData &found, QComboBox *catalogue, QLineEdit *text,
                      NumberBox *ra, NumberBox *dec)
{
    guarded([&] {
        double raHours = 0, decDeg = 0;
        const auto confirm = [](const QString &question) { return dialogs().confirm(question); };
        // The local zeros never reach the boxes, which change only inside this branch.
        if (SearchObject(objects, catalogue->currentText(), text->text(), confirm, raHours, decDeg, found)) {
            ra->setValue(raHours);
            dec->setValue(decDeg);
        }
    });
}
