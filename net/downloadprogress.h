#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProgressDialog;

// What the user sees while a download runs. From construction to destruction
// no window but the progress dialog takes input (mouse, keys, wheel, touch,
// shortcuts, window closing), so no handler is re-entered and no second
// download starts, while every window keeps painting. After about half a
// second an application-modal progress dialog with Cancel appears.
// Without a QApplication (no widgets) it does nothing.
class DownloadProgress : public QObject
{
    Q_OBJECT

public:
    // The dialog's object name, for finding it.
    static constexpr const char *DialogName = "DownloadProgress";
    static constexpr int ShowDelayMs = 500;

    explicit DownloadProgress(QObject *parent = nullptr);
    ~DownloadProgress() override;

    // Bytes received so far and the total, negative when unknown.
    void setProgress(qint64 received, qint64 total);

signals:
    void canceled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDialog();
    void updateDialog();
    bool belongsToDialog(QObject *object) const;

    bool m_active = false;
    QTimer m_delay;
    QPointer<QProgressDialog> m_dialog;
    qint64 m_received = 0;
    qint64 m_total = -1;
};
