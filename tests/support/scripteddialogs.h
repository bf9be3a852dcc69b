#pragma once

#include "dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Dialogs for tests: records every call as "kind: text" and answers from
// prepared queues. An unprepared question answers OK; an unprepared file or
// folder dialog is cancelled. Installed for its lifetime.
class ScriptedDialogs final : public Dialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // What the program showed, in order: "message: ...", "confirm: ..."
    // (a question with a named button: "confirm: ... [Empty Cache, Cancel]"),
    // "error: ...", "open: <title>", "save: <title>", "folder: <caption>",
    // "number: <label>".
    QStringList shown;
    QList<FileDialogOptions> fileDialogs; // the options of each file dialog

    QList<bool> confirmAnswers;
    QList<std::optional<QString>> fileAnswers;   // for open and save, in order
    QList<std::optional<QString>> folderAnswers;
    QList<std::optional<double>> numberAnswers; // unprepared: cancelled

    void message(const QString &text) override;
    bool confirm(const QString &text) override;
    bool confirmAction(const QString &text, const QString &action) override;
    void error(const QString &text) override;
    std::optional<QString> openFile(const FileDialogOptions &options) override;
    std::optional<QString> saveFile(const FileDialogOptions &options) override;
    std::optional<QString> browseFolder(const QString &caption, const QString &startFolder) override;
    std::optional<double> inputNumber(const NumberInputOptions &options) override;

    // The texts shown of one kind ("error", "message", ...).
    QStringList texts(const QString &kind) const;

private:
    Dialogs *m_previous;
};
