/*
 * Keeps the program's single installed Dialogs implementation and builds the usual options for a
 * one-type file dialog.
 */
#include "dialogs.h"

#include <QtGlobal>

namespace {
// Stays null until installDialogs is called.
Dialogs *installed = nullptr;
}

FileDialogOptions fileTypeDialog(const QString &title, const QString &suffix, const QString &typeFilter)
{
    FileDialogOptions options;
    options.title = title;
    options.defaultSuffix = suffix;
    options.nameFilters = {typeFilter, QStringLiteral("All Files (*)")};
    return options;
}

Dialogs &dialogs()
{
    Q_ASSERT_X(installed, "dialogs()", "no Dialogs implementation installed");
    return *installed;
}

Dialogs *installDialogs(Dialogs *implementation)
{
    Dialogs *previous = installed;
    // Returning the previous one lets a caller, such as a test, put it back afterwards.
    installed = implementation;
    return previous;
}
