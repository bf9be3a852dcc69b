#pragma once

#include "skymapping.h"
#include "solvefield.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PlateSolver;
class QAction;
class QMenu;
class QProgressDialog;
class QWidget;

// Plate solving in the image window: "Solve Picture..." (also Ctrl+L) runs
// solve-field on the picture shown with a progress box (its stages and
// Cancel) while the window goes on; a solved picture gets exact sky
// coordinates. "Use Picture's Angle" sets the camera angle to that of the
// picture's up direction; "Save Sky Coordinates..." writes the solution as
// a FITS header file (.wcs) for other tools. When solve-field or its index
// files are missing, the item says what to install.
class PictureSolving : public QObject
{
    Q_OBJECT

public:
    // What the window knows of the picture: `sure` from the picture itself
    // (its sky coordinates, its scale, its file's pointing); `guessed`, when
    // set, adds what the user's other choices suggest (the main window's
    // camera scale, the last target on the sky). A guess that leads the
    // solver astray is followed, in the time left, by a solve with the
    // sure hints alone.
    struct Hints
    {
        solvefield::SolveHints sure;
        std::optional<solvefield::SolveHints> guessed;
    };

    struct WindowHooks
    {
        std::function<QImage()> picture;                      // the picture shown
        std::function<Hints()> hints;
        std::function<std::shared_ptr<const SkyMapping>()> mapping; // its sky mapping, if any
        // The solved mapping and its scale handed to the window.
        std::function<void(std::shared_ptr<const SkyMapping>, double)> takeSky;
        std::function<void(double)> setCameraAngle;
        std::function<void(const QString &)> showStatus;
        // The file the picture came from ("" for none): a .wcs beside it is
        // offered, and it is never written.
        std::function<QString()> pictureFile;
    };

    // The items go at the end of `menu`; the key works anywhere in `window`.
    PictureSolving(QWidget *window, QMenu *menu, WindowHooks hooks, QObject *parent = nullptr);
    ~PictureSolving() override;

    void SolvePicture1Click();
    void UsePictureAngle1Click();
    void SaveSkyCoordinates1Click();
    // Cancel in the progress box.
    void cancelSolve();

    // The solver's place and time limit (from the settings unless set).
    void setSetup(const solvefield::SolverSetup &setup);
    const solvefield::SolverSetup &setup() const;

    // The items' texts and states for the picture shown, as the menu shows them.
    void updateItems();

    bool isSolving() const;
    // The header cards of the solution the picture shown has (empty when
    // its sky, if any, came otherwise), as a framing plan keeps them.
    QByteArray solutionCardsShown() const;
    // A solution given back (a plan's): `mapping` of `picture`'s size is
    // the one `cards` describe, and "Save Sky Coordinates..." writes them.
    void adoptSolution(std::shared_ptr<const SkyMapping> mapping, const QByteArray &cards, QSize picture);
    QProgressDialog *progressBox() const { return m_progress; }

    QAction *SolvePicture1 = nullptr;
    QAction *UsePictureAngle1 = nullptr;
    QAction *SaveSkyCoordinates1 = nullptr;

signals:
    // A solve ended, whatever its outcome (for tests and the window).
    void solveEnded();

private:
    // After a guessed solve that found nothing: the solve with the sure
    // hints alone, begun (true) or not worth beginning.
    bool solveAfterGuess();
    static constexpr int MinimumSecondSolveSeconds = 5;

    QWidget *m_window;
    WindowHooks m_hooks;
    PlateSolver *m_solver = nullptr;
    QProgressDialog *m_progress = nullptr;
    std::unique_ptr<solvefield::SolverSetup> m_setup;
    // The solve after a guess that found nothing, and when the first began.
    std::optional<solvefield::SolveHints> m_afterGuess;
    qint64 m_startedMs = 0;
    // The picture being solved: a solution is for it alone.
    qint64 m_solvedPictureKey = 0;
    // The last solution and the mapping it gave: still the picture's while
    // the window shows that mapping.
    QByteArray m_cards;
    QSize m_cardsSize;
    std::shared_ptr<const SkyMapping> m_solvedMapping;
};
