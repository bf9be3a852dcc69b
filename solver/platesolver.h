#pragma once

#include "solvefield.h"

#include <QImage>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <memory>

// One plate solve of a picture: solve-field run as a separate process (an
// argument list, never a shell) in a private temporary folder, in its own
// process group so that Cancel and the time limit end it and everything it
// started. Runs from the event loop; the caller stays responsive and hears
// of the stages and the outcome by signals. The picture is shrunk and
// written for the solver on a worker thread: a camera's full frame takes
// longer than a moment.
class PlateSolver : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Solved,
        NotSolved, // the solver ran to its end without a solution
        TimedOut,
        Cancelled,
        Failed,    // the solver could not run, crashed or wrote no usable solution
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        PictureWcs wcs;          // Solved: the picture's world coordinates
        QByteArray cards;        // Solved: the solution's header cards (full size)
        QString message;         // otherwise: what the user reads
    };

    explicit PlateSolver(QObject *parent = nullptr);
    ~PlateSolver() override;

    // Starts solving `picture`; false (and `finished` is not emitted) when a
    // solve is running already. A setup the solver cannot run with, or a
    // folder that cannot be made, finishes at once as Failed.
    bool start(const QImage &picture, const solvefield::SolveHints &hints, const solvefield::SolverSetup &setup);
    bool isRunning() const { return m_preparing || m_process; }
    // Ends the solver and every process it started; `finished` follows with
    // Cancelled.
    void cancel();

signals:
    void stageChanged(const QString &stage);
    void finished(const PlateSolver::Result &result);

private:
    struct Prepared;
    void launch(const Prepared &prepared, const solvefield::SolveHints &hints, const solvefield::SolverSetup &setup);
    void readOutput();
    void processEnded();
    void stop(Outcome outcome);
    void finish(Result result);

    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess *m_process = nullptr;
    QTimer m_deadline;
    QByteArray m_pending;
    QByteArray m_log; // the solver's last output, kept short, for a failure's message
    QSize m_size;
    int m_factor = 1;
    std::optional<Outcome> m_stopped;
    // The worker preparing the picture, while it runs.
    std::unique_ptr<QThread> m_preparing;
};
