#pragma once

#include "downloadobserver.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProgressDialog;

// The program's download observer: what the user sees while a download runs.
// From start to finish no window but the progress dialog takes input (mouse,
// keys, wheel, touch, shortcuts, window closing), so no handler is
// re-entered and no second download starts, while every window keeps
// painting. After about half a second an application-modal progress dialog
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

    std::function<void()> m_cancel; // set while a download runs
    QTimer m_delay;
    QElapsedTimer m_sinceUpdate;
    QPointer<QProgressDialog> m_dialog;
    qint64 m_received = 0;
    qint64 m_total = -1;
};
