/*
 * Stands in for the program's dialogs in tests. The constructor installs this object and keeps
 * what installDialogs returned, and the destructor reinstates it. Each call appends a "kind: text"
 * line to shown, and each question takes the first entry of its own queue, falling back to a
 * default when that queue is empty.
 */
#include "scripteddialogs.h"

ScriptedDialogs::ScriptedDialogs()
    : m_previous(installDialogs(this))
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    installDialogs(m_previous);
}

void ScriptedDialogs::message(const QString &text)
{
    shown << QStringLiteral("message: ") + text;
}

bool ScriptedDialogs::confirm(const QString &text)
{
    shown << QStringLiteral("confirm: ") + text;
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

bool ScriptedDialogs::confirmAction(const QString &text, const QString &action)
{
    shown << QStringLiteral("confirm: ") + text + QStringLiteral(" [") + action + QStringLiteral(", Cancel]");
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

void ScriptedDialogs::error(const QString &text)
{
    shown << QStringLiteral("error: ") + text;
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogOptions &options)
{
    shown << QStringLiteral("open: ") + options.title;
    fileDialogs << options;
    // Open and save share fileAnswers, so the answers are used in the order the dialogs appear,
    // whichever kind each dialog is.
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogOptions &options)
{
    shown << QStringLiteral("save: ") + options.title;
    fileDialogs << options;
    return fileAnswers.isEmpty() ? std::nullopt : fileAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogs::browseFolder(const QString &caption, const QString &)
{
    shown << QStringLiteral("folder: ") + caption;
    // The starting folder is not recorded.
    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
}

std::optional<double> ScriptedDialogs::inputNumber(const NumberInputOptions &options)
{
    shown << QStringLiteral("number: ") + options.label;
    return numberAnswers.isEmpty() ? std::nullopt : numberAnswers.takeFirst();
}

QStringList ScriptedDialogs::texts(const QString &kind) const
{
    QStringList result;
    // The prefix includes ": ", so kind "confirm" also returns the confirmAction texts, each with
    // its " [action, Cancel]" suffix.
    const QString prefix = kind + QStringLiteral(": ");
    for (const QString &line : shown)
        if (line.startsWith(prefix))
            result << line.mid(prefix.size());
    return result;
}
