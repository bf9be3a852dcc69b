/*
 * Holds the fixed survey table and the item lists of the image window's drop-downs. SurveyTable
 * builds the five surveys anew on each call, and FindSurvey and ComboBox2ChangeItems search that
 * fresh table. Each lookup therefore reads the CTA-FRAM authority from the settings again. The
 * other functions return item lists with their default positions.
 */
#include "surveytable.h"

#include "settings.h"

namespace {

QStringList hipsDataSets()
{
    // HipsDataCredits finds its credit keys as substrings of these identifiers.
    QStringList ids = {
        "CDS/P/2MASS/H",
        "CDS/P/2MASS/J",
        "CDS/P/2MASS/K",
        "CDS/P/2MASS/color",
        "CDS/P/DESI-Legacy-Surveys/DR10/color",
        "CDS/P/DESI-Legacy-Surveys/DR10/g",
        "CDS/P/DESI-Legacy-Surveys/DR10/i",
        "CDS/P/DESI-Legacy-Surveys/DR10/r",
        "CDS/P/DESI-Legacy-Surveys/DR10/z",
        "CDS/P/DM/flux-Bp/I/355/gaiadr3",
        "CDS/P/DM/flux-G/I/355/gaiadr3",
        "CDS/P/DM/flux-Rp/I/355/gaiadr3",
        "CDS/P/DM/flux-color-Rp-G-Bp/I/355/gaiadr3",
        "CDS/P/DM/I/355/gaiadr3",
        "CDS/P/DSS2/blue",
        "CDS/P/DSS2/color",
        "CDS/P/DSS2/NIR",
        "CDS/P/DSS2/red",
        "CDS/P/GALEXGR6/AIS/FUV",
        "CDS/P/GALEXGR6/AIS/NUV",
        "CDS/P/GALEXGR6/AIS/color",
        "CDS/P/GALEXGR6_7/FUV",
        "CDS/P/GALEXGR6_7/NUV",
        "CDS/P/GALEXGR6_7/color",
        "CDS/P/MAMA/ColorEJ",
        "CDS/P/MAMA/posse",
        "CDS/P/MAMA/srcj",
        "CDS/P/NEOWISER/Color",
        "CDS/P/NEOWISER/W1",
        "CDS/P/NEOWISER/W2",
        "CDS/P/PanSTARRS/DR1/g",
        "CDS/P/PanSTARRS/DR1/i",
        "CDS/P/PanSTARRS/DR1/r",
        "CDS/P/PanSTARRS/DR1/y",
        "CDS/P/PanSTARRS/DR1/z",
        "CDS/P/PanSTARRS/DR1/color-i-r-g",
        "CDS/P/PanSTARRS/DR1/color-z-zg-g",
    };
    // The CTA-FRAM identifiers begin with their institute's domain, which the
    // settings hold so that a renamed authority needs no new program.
    const QString authority = settings().ctaFramAuthority;
    // The four bands follow the 37 fixed identifiers, for 41 in all.
    for (const char *band : {"B", "R", "V", "color"})
        ids << authority + "/P/CTA-FRAM/survey/" + band;
    return ids;
}

} // namespace

std::vector<Survey> SurveyTable()
{
    // Pan-STARRS1's data sets must keep this order, because their positions choose the filters
    // when its URLs are built. SDSS's first letters become the option letter, except "SDSS Only",
    // which adds none.
    return {
        {"Digitized Sky Survey", SurveyService::SkyView,
         {"DSS", "DSS1 Blue", "DSS1 Red", "DSS2 Red", "DSS2 Blue", "DSS2 IR"}},
        {"Wide-field Infrared", SurveyService::SkyView, {"WISE 3.4", "WISE 4.6", "WISE 12", "WISE 22"}},
        {"Sloan Digital Sky Survey", SurveyService::SkyServer,
         {"SDSS Only", "G Grid", "L Label", "S Spec. Obj.", "T target. Obj.", "O Outline.",
          "B Bounding Box", "F Fields", "M Masks", "Q Plates", "I Inverted Image"}},
        {"Pan-STARRS1", SurveyService::PanStarrs,
         {"Mono g", "Mono r", "Mono i", "Mono z", "Mono y", "Colors grz"}},
        {"Alasky HiPS", SurveyService::Hips2Fits, hipsDataSets()},
    };
}

std::optional<Survey> FindSurvey(const QString &text)
{
    // A linear search of a freshly built table; the first exact match is returned as a copy.
    for (const Survey &survey : SurveyTable()) {
        if (survey.text == text)
            return survey;
    }
    return std::nullopt;
}

std::optional<QStringList> ComboBox2ChangeItems(const QString &surveyText)
{
    // A survey's data sets are returned unchanged; an unknown text gives none.
    if (const auto survey = FindSurvey(surveyText))
        return survey->dataSets;
    return std::nullopt;
}

Choices SurveyChoices()
{
    QStringList texts;
    for (const Survey &survey : SurveyTable())
        texts << survey.text;
    // Position 0 is "Digitized Sky Survey".
    return {texts, 0};
}

Choices SurveyFovChoices()
{
    return {{"0.5", "1", "2", "3"}, 1};
}

Choices SolarDataSetChoices()
{
    return {{"Nasa Soho Images Archive", "EIT 171", "EIT 195", "EIT 284", "EIT 304", "SDO/HMI Continuum",
             "SDO/HMI Magnetogram", "LASCO C2", "LASCO C3"},
            0};
}

Choices PlanetTargetChoices()
{
    return {{"Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"}, 0};
}

Choices PlanetFovChoices()
{
    // Position 6 is "1".
    return {{"0.01", "0.02", "0.05", "0.1", "0.2", "0.5", "1", "2", "5"}, 6};
}

Choices SkyMapFovChoices()
{
    return {{"5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}, 4};
}

Choices SkyMapColourSchemes()
{
    return {{"Colour", "Black on White bg", "White on Black bg", "Night Vision (Red)"}, 0};
}

QStringList SkyMapOptionTexts()
{
    return {"Ecliptic and equator", "Moon and planets", "Deep sky objects", "Const. Outlines",
            "Const. Abb. Names", "Const. Boundaries", "Star Names", "Bayer/Flamsteed codes",
            "Star Magnitudes", "South Up"};
}

QList<bool> SkyMapDefaultOptionStates()
{
    // Paired with SkyMapOptionTexts by position; only the tenth, "South Up", starts unchecked.
    return {true, true, true, true, true, true, true, true, true, false};
}
