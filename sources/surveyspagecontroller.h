#pragma once

#include "objectcatalogue.h"
#include "picturesink.h"
#include "ui_surveyspage.h"

#include <QObject>

// The "Surveys" page: a 1800 x 1800 picture of a sky survey around the RA
// and Dec boxes. Nothing of the window changes unless the picture arrives.
class SurveysPageController : public QObject
{
    Q_OBJECT

public:
    // `foundObject` is the window's last search result (the Object line).
    SurveysPageController(Ui::SurveysPage &page, PictureSink &sink, const FoundObjectData &foundObject,
                          QObject *parent = nullptr);

    // The window's start-up: the data sets of the default survey.
    void FormCreate();

    void Button1Click();
    void ComboBox2Change();

private:
    Ui::SurveysPage &m_page;
    PictureSink &m_sink;
    const FoundObjectData &m_foundObject;
};
