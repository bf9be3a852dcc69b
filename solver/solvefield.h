#pragma once

#include "picturewcs.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// The pieces of a solve-field run that need no process: where the solver
// and its index files are, the picture handed to it, its arguments, the
// stages its output names and the solution it writes.
namespace solvefield {

// Where to find the solver; empty fields mean the usual places.
struct SolverSetup
{
    QString program;     // solve-field's path; empty: looked up on the PATH
    QString indexFolder; // index files; empty: DefaultIndexFolder
    int timeLimitSeconds = 120;
};

inline constexpr const char *DefaultIndexFolder = "/usr/share/astrometry";
inline constexpr const char *InstallCommand = "sudo apt install astrometry.net astrometry-data-tycho2";

// The solver's full path, or empty when it is not found.
QString solverPath(const SolverSetup &setup);
// The index folder the setup names.
QString indexFolder(const SolverSetup &setup);
// Why the solver cannot run ("" when it can): no solve-field, or no index
// files, each saying what to install.
QString availabilityProblem(const SolverSetup &setup);

// What helps the solver: the more it knows, the less sky it searches.
struct SolveHints
{
    double scaleArcsecPerPixel = 0; // 0: unknown; else searched within +-20 %
    std::optional<SkyPoint> centre; // where the picture is thought to lie
    double radiusDeg = 5;           // how far from `centre` to search
};

// The picture as solve-field reads it: an 8-bit grey FITS image, its first
// row the picture's bottom row, so the solution's pixels are FITS pixels of
// the displayed picture (PictureWcs's convention). Pictures with a side
// above MaxSolvedSide are first shrunk by a whole factor, `factor` says by
// how much (1: not).
inline constexpr int MaxSolvedSide = 4000;
QByteArray solverFits(const QImage &picture, int *factor);

// solve-field's arguments for `fitsPath` (a file of our own in `folder`,
// where every output goes): no plots, no new picture, the time limit, the
// hints, downsampling of large pictures, and `configPath` naming the index
// folder. Never run through a shell.
QStringList arguments(const QString &fitsPath, const QString &folder, const QString &configPath, QSize solvedSize,
                      const SolveHints &hints, int timeLimitSeconds);

// The configuration file that points solve-field at `indexFolder`.
QByteArray configText(const QString &indexFolder);

// The stage a line of solve-field's output starts, or "" for none.
QString stageOfLine(const QByteArray &line);

// The solution header solve-field wrote (a FITS header file), read with
// a cap: the cards up to END. Raises nothing; an unreadable or oversized
// file gives none with the reason.
inline constexpr qint64 MaxWcsBytes = 1 << 20;
QByteArray readWcsCards(const QString &path, QString *problem);

// The solution's cards for the full picture, from those of a picture
// shrunk by `factor`: the reference pixel and the matrix taken back to full
// size (such a picture is solved without distortion terms).
QByteArray fullSizeCards(const QByteArray &cards, int factor);

// The cards without distortion terms (SIP): the solution's linear part.
QByteArray linearCards(const QByteArray &cards);

// Cards as a FITS header file holds them: END, then blanks to a whole
// number of 2880-byte blocks, as other tools read a .wcs file.
QByteArray headerFile(const QByteArray &cards);

// The position angle of the picture's up direction at its centre, from
// north through east, 0 to 360: the camera angle at which it was taken. On
// a mirrored picture east lies clockwise of north on the screen.
double upPositionAngleDeg(const PictureWcs &wcs);

} // namespace solvefield
