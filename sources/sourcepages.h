#pragma once

#include "imagespagecontroller.h"
#include "moonpagecontroller.h"
#include "objectcatalogue.h"
#include "pageclock.h"
#include "skymapspagecontroller.h"
#include "solsyspagecontroller.h"
#include "sunpagecontroller.h"
#include "surveyspagecontroller.h"

class SourcePageHost;

// The six pages of picture sources of the image window (the catalogue and
// the five online sources), built on its pages and wired to it. Made right
// after the window, it runs the pages' steps of the window's start-up: the
// catalogue list from the file the window read, the date pickers at the
// current UTC time (the Sun's one hour earlier), the data sets of the
// default survey and the default sky-map options.
class SourcePages
{
public:
    // `startedAt`, when given, is the instant of the program's start-up
    // the steps take (the pages of a window whose controls are built later).
    explicit SourcePages(SourcePageHost &window, LocalClock clock = systemClock(), const QDateTime &startedAt = {});

    // The last object the Messier/NGC search found, on either page.
    FoundObjectData foundObject;

    ImagesPageController images;
    SunPageController sun;
    MoonPageController moon;
    SolSysPageController solSys;
    SurveysPageController surveys;
    SkyMapsPageController skyMaps;
};
