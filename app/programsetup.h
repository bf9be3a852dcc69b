#pragma once

#include "downloadprogress.h"
#include "picturecache.h"
#include "qtdialogs.h"

#include <QString>

#include <memory>

// What the program sets up before it creates its windows (start-up steps 1
// to 3 after the application object): the message boxes and the download
// progress every window reports through, the settings, the application-wide
// style and the title. Lives as long as the windows.
class ProgramSetup
{
public:
    // `programFolder` holds korvane.ini; by default the executable's folder.
    explicit ProgramSetup(const QString &programFolder = {});
    ~ProgramSetup();

    ProgramSetup(const ProgramSetup &) = delete;
    ProgramSetup &operator=(const ProgramSetup &) = delete;

private:
    QtDialogs m_dialogs;
    DownloadProgress m_downloadProgress; // what the user sees while a download runs
    std::unique_ptr<PictureCache> m_pictureCache; // fetched pictures, kept for use without network
};
