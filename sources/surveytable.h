#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fixed vocabulary of the image window's source pages: the five sky
// surveys with their data sets, and the item lists of the other pages with
// their default positions. Nothing here is read from a file or a service,
// except the HiPS authority of the CTA-FRAM entries, which is a setting.

enum class SurveyService {
    SkyView,   // NASA SkyView query service
    SkyServer, // SDSS SkyServer image cutout
    PanStarrs, // Pan-STARRS1 file table, then cutout
    Hips2Fits, // CDS HiPS-to-image service
};

struct Survey
{
    QString text; // display text, also the key the request builder matches
    SurveyService service;
    QStringList dataSets; // display texts, in list order
};

// The drop-down items of a page control and the item selected at start.
struct Choices
{
    QStringList items;
    int defaultIndex = 0;
};

// The five surveys in list order ("Digitized Sky Survey" first).
std::vector<Survey> SurveyTable();

// The survey whose display text is exactly `text` (case-sensitive).
std::optional<Survey> FindSurvey(const QString &text);

// What the data-set list shows after the survey list changes to `surveyText`:
// the survey's data sets, position 0 selected. An unknown text leaves the
// list as it is (empty optional); the caller still selects position 0.
std::optional<QStringList> ComboBox2ChangeItems(const QString &surveyText);

Choices SurveyChoices();         // ComboBox2: the five survey texts, position 0
Choices SurveyFovChoices();      // ComboBox4: "0.5" .. "3" degrees, position 1 ("1")
Choices SolarDataSetChoices();   // ComboBox11: nine SOHO data sets, position 0
Choices PlanetTargetChoices();   // ComboBox7: "Moon" .. "Neptune", position 0
Choices PlanetFovChoices();      // ComboBox8: "0.01" .. "5" degrees, position 6 ("1")
Choices SkyMapFovChoices();      // ComboBox9: "5" .. "50" degrees, position 4 ("25")
Choices SkyMapColourSchemes();   // ComboBox1: four schemes, position 0 ("Colour")

// CheckListBox1: the ten display options in order; at start options 0 to 8
// are checked and "South Up" is not.
QStringList SkyMapOptionTexts();
QList<bool> SkyMapDefaultOptionStates();
