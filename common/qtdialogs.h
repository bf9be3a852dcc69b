/*
 * Declares the Qt implementation of the Dialogs interface: each override shows a modal window and
 * blocks until the user answers, and the choosers return an empty optional on cancel.
 */
#pragma once

#include "dialogs.h"

// The production dialogs: Qt message boxes and file dialogs.
class QtDialogs final : public Dialogs
{
public:
    void message(const QString &text) override;
    bool confirm(const QString &text) override;
    bool confirmAction(const QString &text, const QString &action) override;
    void error(const QString &text) override;
    std::optional<QString> openFile(const FileDialogOptions &options) override;
    std::optional<QString> saveFile(const FileDialogOptions &options) override;
    std::optional<QString> browseFolder(const QString &caption, const QString &startFolder) override;
    std::optional<double> inputNumber(const NumberInputOptions &options) override;
};
