#pragma once

#include "mosaicgeometry.h"
#include "panellist.h"
#include "picturesource.h"
#include "settings.h"

#include <QByteArray>
#include <QPointF>
#include <QString>

// A framing plan: everything needed to show a framing again and to take it
// to the telescope. "Save Framing..." writes it, "Open Framing..." reads it
// back. The file format is described in docs/framing-plan.md.
struct FramingPlan
{
    QString targetName;

    // The picture and how to ask for it again.
    PictureSource source = PictureSource::SkyView;
    QString request; // the web address, or the catalogue picture's name
    bool hasSkyCoordinates = false;
    double centreRaDeg = 0;
    double centreDecDeg = 0;
    double scaleArcsecPerPixel = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The user's own file (source File): its SHA-256, hex, when the plan
    // was saved, and the sky coordinates a plate solve gave it (FITS header
    // cards; empty when its own header gives them or it has none).
    QByteArray fileDigest;
    QByteArray solvedCards;

    // The framing over it.
    mosaicgeometry::MosaicLayout layout;
    bool rotated = false;           // "Rotate Camera"
    QPointF mosaicCentre;           // picture coordinates

    // The camera and telescope that make the frame.
    QString sensor;
    double fovXArcmin = 0;
    double fovYArcmin = 0;
    int binning = 1;
    double focalLengthMm = 0;
    double apertureMm = 0;

    // Written for the telescope; empty without sky coordinates.
    panellist::PanelList panels;

    bool operator==(const FramingPlan &) const = default;
};

namespace framingplan {

// Plans on the user's own file are of format 2 (they name the file's digest
// and its solved sky); every other plan is still written as format 1.
constexpr int FormatVersion = 2;
constexpr int FileFormatVersion = 2;
// Solved sky coordinates beyond this many header cards are no solution.
constexpr int MostSolvedCards = 200;
// A plan of the largest mosaic is some 6 KB; anything beyond this is not a
// plan and is not read into memory.
constexpr qint64 LargestPlanBytes = 64 * 1024;

// The plan as the file holds it (UTF-8). Line breaks and other control
// characters in the texts become blanks, so every value stays on its line.
QByteArray planText(const FramingPlan &plan);

// The plan read back from its text. Raises KorvaneError with the reason
// (the line and what is wrong) for anything that is not a whole plan of
// this format: a cut-off file, an unknown section or key, a missing or
// repeated key, a number that does not read or lies outside its range, a
// panel list that does not match the mosaic, a picture request that does
// not go to its service's own host in `settings`.
FramingPlan parsePlan(const QByteArray &text, const Settings &settings);

// Replaces the file through a temporary file, so a failed write leaves the
// previous plan whole. Raises KorvaneError.
void writePlan(const QString &path, const FramingPlan &plan);

// Reads and checks a plan file. Raises KorvaneError naming the file; the
// caller changes nothing unless a plan comes back.
FramingPlan readPlan(const QString &path, const Settings &settings);

} // namespace framingplan
