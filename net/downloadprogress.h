#pragma once

#include "downloadobserver.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProgressDialog;
class QWidget;

// The program's download observer: what the user sees while a download runs.
// From start to finish no window but the progress dialog takes input (mouse,
// keys, wheel, touch, shortcuts, window closing), so no handler is
// re-entered and no second download starts, while every window keeps
// painting. A modal box opened while the download runs (a message, a
// question, an error) takes input too: it holds the download up until it
// is answered, so it must be answerable. After about half a second an application-modal progress dialog
// with Cancel appears; Cancel fails the download with the client's own text.
// Needs a QApplication; the program installs one instance at start.
class DownloadProgress : public QObject, public DownloadObserver
{
    Q_OBJECT

public:
    // The dialog's object name, for finding it.
    static constexpr const char *DialogName = "DownloadProgress";
    static constexpr int ShowDelayMs = 500;
    static constexpr int UpdateIntervalMs = 100;

    explicit DownloadProgress(QObject *parent = nullptr);
    ~DownloadProgress() override;

    void started(std::function<void()> cancel) override;
    void progressed(qint64 received, qint64 total) override;
    void finished() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDialog();
    void updateDialog();
    bool belongsToDialog(QObject *object) const;
    bool isBoxOpenedSinceStart(QObject *object) const;

    std::function<void()> m_cancel; // set while a download runs
    QTimer m_delay;
    QElapsedTimer m_sinceUpdate;
    QPointer<QProgressDialog> m_dialog;
    QList<QPointer<QWidget>> m_windowsAtStart; // visible when the download started
    qint64 m_received = 0;
    qint64 m_total = -1;
};
