#pragma once

#include "moonpagecontroller.h"
#include "pageclock.h"
#include "skymapspagecontroller.h"
#include "solsyspagecontroller.h"
#include "sunpagecontroller.h"
#include "surveyspagecontroller.h"

class TForm2;

// The five online-source pages of the image window, wired to it. Made right
// after the window, it runs the pages' steps of the window's start-up: the
// date pickers at the current UTC time (the Sun's one hour earlier), the
// data sets of the default survey and the default sky-map options.
class SourcePages
{
public:
    explicit SourcePages(TForm2 &window, LocalClock clock = systemClock());

    SunPageController sun;
    MoonPageController moon;
    SolSysPageController solSys;
    SurveysPageController surveys;
    SkyMapsPageController skyMaps;
};
