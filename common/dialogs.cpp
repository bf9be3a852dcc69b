#include "dialogs.h"

#include <QtGlobal>

namespace {
Dialogs *installed = nullptr;
}

Dialogs &dialogs()
{
    Q_ASSERT_X(installed, "dialogs()", "no Dialogs implementation installed");
    return *installed;
}

Dialogs *installDialogs(Dialogs *implementation)
{
    Dialogs *previous = installed;
    installed = implementation;
    return previous;
}
