/*
 * Implements the Dialogs interface with modal Qt widgets, each run with exec() over the active
 * window. Message boxes share one helper that titles them with the application name and shows
 * plain text. Open and save share one file-dialog helper that differs only in accept and file
 * mode. Every chooser returns an empty optional when the user cancels.
 */
#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// May be null when no window of the application is active; Qt then shows the dialog as a top-level
// window.
QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// Texts are plain (a reason phrase or file name never turns into markup),
// and their Windows line breaks show as line breaks.
int showMessageBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, QApplication::applicationName(),
                    QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), buttons,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    return box.exec();
}

std::optional<QString> runFileDialog(const FileDialogOptions &options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(dialogParent(), options.title, options.initialFolder);
    dialog.setAcceptMode(mode);
    // Opening demands a file that exists; saving accepts any name, new or not.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.nameFilters.isEmpty())
        dialog.setNameFilters(options.nameFilters);
    // The Qt option is the inverse of confirmOverwrite: false there lets the dialog replace a file
    // without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    // An accepted dialog with no selection counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(const QString &text)
{
    showMessageBox(QMessageBox::Information, text, QMessageBox::Ok);
}

bool QtDialogs::confirm(const QString &text)
{
    // The program's one question, the NGC search's "Slew to ... ?", asks
    // without an icon.
    return showMessageBox(QMessageBox::NoIcon, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtDialogs::confirmAction(const QString &text, const QString &action)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                    QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::NoButton,
                    dialogParent());
    box.setTextFormat(Qt::PlainText);
    // The custom button takes the accept role; Cancel is both the default and the Escape button,
    // so Enter or Escape declines without a click.
    QPushButton *yes = box.addButton(action, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Any close other than a click on the action button, the window's close box included, returns
    // false.
    return box.clickedButton() == yes;
}

void QtDialogs::error(const QString &text)
{
    showMessageBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

std::optional<QString> QtDialogs::openFile(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFile(const FileDialogOptions &options)
{
    return runFileDialog(options, QFileDialog::AcceptSave);
}

std::optional<QString> QtDialogs::browseFolder(const QString &caption, const QString &startFolder)
{
    // The static dialog returns an empty path when cancelled.
    const QString folder = QFileDialog::getExistingDirectory(dialogParent(), caption, startFolder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

std::optional<double> QtDialogs::inputNumber(const NumberInputOptions &options)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(options.title.isEmpty() ? QApplication::applicationName() : options.title);
    dialog.setLabelText(options.label);
    dialog.setInputMode(QInputDialog::DoubleInput);
    // Decimals, range and value are set in that order: the spin box rounds to the decimals and
    // clamps to the range, so the value comes last.
    dialog.setDoubleDecimals(options.decimals);
    dialog.setDoubleRange(options.minimum, options.maximum);
    dialog.setDoubleValue(options.value);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.doubleValue();
}
