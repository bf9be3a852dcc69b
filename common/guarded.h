#pragma once

#include "dialogs.h"
#include "korvaneerror.h"

#include <QString>

#include <exception>

// Runs an event handler's body and shows an error that escapes it in the
// standard error box, as the application object does for events. Slots
// invoked by signals are not reliably unwound through Qt, so every handler
// that can fail runs its body through this.
template<typename Body>
void guarded(Body &&body)
{
    try {
        body();
    } catch (const KorvaneError &e) {
        dialogs().error(e.message());
    } catch (const std::exception &e) {
        dialogs().error(QString::fromLocal8Bit(e.what()));
    }
}
