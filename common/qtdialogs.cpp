#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

std::optional<QString> runFileDialog(const FileDialogOptions &options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(dialogParent(), options.title, options.initialFolder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(options.defaultSuffix);
    if (!options.nameFilters.isEmpty())
        dialog.setNameFilters(options.nameFilters);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

void QtDialogs::message(const QString &text)
{
    QMessageBox::information(dialogParent(), QApplication::applicationName(), text);
}

bool QtDialogs::confirm(const QString &text)
{
    return QMessageBox::question(dialogParent(), QApplication::applicationName(), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

void QtDialogs::error(const QString &text)
{
    QMessageBox::critical(dialogParent(), QApplication::applicationName(), text);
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
    const QString folder = QFileDialog::getExistingDirectory(dialogParent(), caption, startFolder);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}
