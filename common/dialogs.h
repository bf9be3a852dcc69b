#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Every modal interaction of the program goes through this seam: message
// boxes, questions, the error box, file dialogs and the folder browser.
// The program installs the Qt implementation at start; tests install a
// scripted one that records each text and returns prepared answers.
struct FileDialogOptions
{
    QString title;            // empty: the system's default title
    QString defaultSuffix;    // added to a name typed without extension
    QString initialFolder;    // where the dialog opens
    QStringList nameFilters;  // "All Files (*.ini)"; empty: no file types
    bool confirmOverwrite = false;
};

// A dialog on one kind of file: `typeFilter` ("PNG Pictures (*.png)"), then
// "All Files (*)"; a name typed without extension gets `suffix`.
FileDialogOptions fileTypeDialog(const QString &title, const QString &suffix, const QString &typeFilter);

// A number typed into a small box, e.g. a picture's scale.
struct NumberInputOptions
{
    QString title;
    QString label;
    double value = 0;   // shown when the box opens
    double minimum = 0;
    double maximum = 0;
    int decimals = 3;
};

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual void message(const QString &text) = 0;
    // OK/Cancel question: true when the user chose OK.
    virtual bool confirm(const QString &text) = 0;
    // A question whose button names what it does ("Empty Cache"), beside
    // Cancel, which is the default: true when the user chose `action`.
    virtual bool confirmAction(const QString &text, const QString &action) = 0;
    // The application's standard error box.
    virtual void error(const QString &text) = 0;
    virtual std::optional<QString> openFile(const FileDialogOptions &options) = 0;
    virtual std::optional<QString> saveFile(const FileDialogOptions &options) = 0;
    virtual std::optional<QString> browseFolder(const QString &caption, const QString &startFolder) = 0;
    // nullopt when the user cancelled.
    virtual std::optional<double> inputNumber(const NumberInputOptions &options) = 0;
};

// The installed implementation. Installing one returns the previous.
Dialogs &dialogs();
Dialogs *installDialogs(Dialogs *implementation);
