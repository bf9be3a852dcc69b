#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program reads and writes its files (sensor.lst, images.lst and
// the catalogue pictures, configurations, korvane.ini, ...).
//
// Started from its build folder (`make run`), the program works as it
// always has: its files are in the working directory, korvane.ini and
// _Default.ini beside the executable.
//
// Installed (<prefix>/bin/korvane with <prefix>/share/korvane beside it),
// the shared folder is read-only and belongs to the package, so each user
// works in a data folder of their own, $XDG_DATA_HOME/korvane (else
// ~/.local/share/korvane). It is seeded from share/korvane file by file
// at every start, so a file the user already has (an updated sensor.lst, an
// edited korvane.ini) is never replaced by a later install, while a file a
// new release adds arrives.
struct ProgramFolder
{
    QString path;      // the folder of korvane.ini and _Default.ini
    QString dataPath;  // the folder of the data files, programfolder::dataFolder() once prepared
    bool installed = false;
    QString problem;   // a seeding failure, for the error box; the program goes on

    // Decides, seeds and (installed) makes the user's folder the working
    // directory.
    static ProgramFolder prepare(const QString &executableFolder,
                                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};

namespace programfolder {

// The folder of the data files the program reads and writes by name
// (images.lst and the catalogue pictures, images.wcs, the object
// catalogues, fov.jpg, targets.lst): the working directory, which prepare()
// makes the user's data folder when installed. Every window finds it here.
QString dataFolder();

// <prefix>/share/korvane when `executableFolder` is <prefix>/bin and that
// folder exists; empty otherwise (a build folder).
QString sharedDataFolder(const QString &executableFolder);

// $XDG_DATA_HOME/korvane, or $HOME/.local/share/korvane when XDG_DATA_HOME is
// unset, empty or not absolute (as the XDG base directory rules say).
QString userDataFolder(const QProcessEnvironment &environment);

// Copies every file of `from` that `to` lacks into `to` (made if missing),
// each through a temporary file so that no half-copied file is ever left.
// Files `to` has are left as they are. Raises KorvaneError on the first
// failure; the files copied before it stay.
void seedFolder(const QString &from, const QString &to);

} // namespace programfolder
