#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The program's settings, read once at start from "korvane.ini" in the
// program folder: the host of every service (a host may carry a port, as in
// "127.0.0.1:8443"), the addresses shown in credits, the HiPS authority of
// the CTA-FRAM surveys, the sensor editor's access code and the size of the
// picture cache. Defaults are
// compiled in; a key in the file overrides its default.
struct Settings
{
    // [Hosts]
    QString updateServer;
    QString skyView;
    QString skyServer;
    QString panStarrs;
    QString hips2Fits;
    QString soho;
    QString solarSystemSimulator;
    QString yourSky;
    QString dialAMoon;
    // [Credits]
    QString panStarrsDocs;
    QString solarSystemSimulatorSite;
    QString yourSkyScript;
    QString yourSkyAuthor;
    // [Surveys]
    QString ctaFramAuthority;
    // [Editor]
    QString accessCode;
    // [Cache]
    QString cacheSizeLimitMB; // megabytes the picture cache may fill; 0 keeps nothing
    // [Viewer]
    QString trueSkyPositions; // "1": the pointer read-out maps through the picture's projection
    // [Solver]
    QString solverProgram;     // solve-field's path; empty: looked up on the PATH
    QString solverIndexFolder; // the index files; empty: /usr/share/astrometry
    QString solverTimeLimitSeconds;

    QString nightMinimumAltitudeDeg; // the night windows' lowest useful altitude, remembered

    // [Recent] File1, File2, ...: the files the image window opened last,
    // as written (numbered order, up to File99); RecentFiles makes sense of
    // a hand-edited list.
    QStringList recentFiles;

    Settings(); // every value at its default

    // Missing file or key: the default. An unreadable file raises KorvaneError.
    static Settings load(const QString &path);

    // Writes a settings file listing every key with its default and a
    // one-line comment (the file the program folder ships).
    static void writeDefaults(const QString &path);
};

// The settings in force. Before any install: the defaults.
const Settings &settings();
void installSettings(const Settings &value);

// The file the settings in force were read from, where the user's own
// choices are remembered; empty (tests, tools): they are not written.
void setSettingsFile(const QString &path);
// Changes one value of the settings in force and remembers it in the
// settings file: only that key's line changes (added, with its section,
// when missing); every other line stays as written. Raises KorvaneError.
void changeSetting(QString Settings::*member, const QString &value);
// The same for the recent files: File1 to FileN of [Recent] become `paths`,
// every other FileK line of the section goes; the rest stays as written.
void changeRecentFiles(const QStringList &paths);
