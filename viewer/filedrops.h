#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMimeData;
class QWidget;

// Files dropped on a window, anywhere on it (its text fields included): a
// drag is taken only when it carries exactly one local file, which the
// window opens as if it had been chosen in its dialog; what that file is
// (a picture, a plan, neither) is the opening's to say. The opening runs
// after the drop is over, so that a message box or a progress box does not
// hold the program the file came from.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    FileDrops(QWidget *window, std::function<void(const QString &)> open, QObject *parent = nullptr);
    ~FileDrops() override;

    // The local file `data` carries when it carries exactly one URL and
    // that URL is a local file's.
    static std::optional<QString> droppedFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void(const QString &)> m_open;
};
