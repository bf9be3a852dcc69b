#pragma once

#include "nightplan.h"

#include <QString>

#include <vector>

// The catalogue objects with what "Targets Tonight" shows of them. The
// object data (name, type, magnitude, size) come from "targets.lst" in the
// program folder, written by datagen from data/objects/*.csv.
struct CatalogueTarget
{
    SkyTarget sky;        // name is "M 31", "NGC 7000"
    QString type;         // "Galaxy", "Emission nebula", ...
    double magnitude = 99.0; // 99 when unknown
    double sizeArcmin = 0.0; // 0 when unknown
    QString commonName;   // "Andromeda Galaxy"; may be empty
    QString constellation; // "And"; may be empty
};

inline constexpr char TargetsFileName[] = "targets.lst";

// targets.lst is UTF-8 text: the line "# Korvane targets 1", then one
// object a line, tab-separated: name, type, RA and Dec (ICRS degrees),
// magnitude, size in arc-minutes (either empty when unknown), common name,
// constellation. At most 4 MB and 20,000 objects.
QByteArray encodeCatalogueTargets(const std::vector<CatalogueTarget> &targets);
// Raises KorvaneError naming the line and the reason.
std::vector<CatalogueTarget> parseCatalogueTargets(QByteArrayView content);

// Reads targets.lst; raises KorvaneError naming the file and the reason.
std::vector<CatalogueTarget> readCatalogueTargets(const QString &file);

struct CameraFrame
{
    double fovXArcmin = 0.0, fovYArcmin = 0.0;     // one panel
    double mosaicXArcmin = 0.0, mosaicYArcmin = 0.0; // the whole mosaic (== panel when 1x1)
};

// A size of 0 (unknown) fills nothing and fits any mosaic.
struct TargetRow
{
    const CatalogueTarget *target = nullptr;
    double fillOfFrame = 0.0;      // size over the frame's short side (1.0 = 100 %)
    bool fitsMosaic = false;       // size within the mosaic's short side
    TargetEvents events;
};

// Every target's row for one night; the fast path computes all objects over
// the night's grid in one pass per time step (sidereal time, Sun, Moon
// computed once per step, objects by the altitude formula on precessed
// apparent places).
std::vector<TargetRow> computeTargetRows(const NightPlan &plan,
                                         const std::vector<CatalogueTarget> &targets,
                                         const CameraFrame &frame);
