#pragma once

#include <QString>
#include <QStringList>

// `korvane [FILE]`: a picture or a framing plan to open at start, from a
// shell or the file manager's "Open With". --help and --version are
// answered by QCommandLineParser and end the program.
namespace commandline {

struct StartFile
{
    enum class Kind { None, Picture, Plan, Refused };
    Kind kind = Kind::None;
    QString path;    // absolute, for Picture and Plan
    QString problem; // for Refused: what the user reads
};

// What `path` is, decided before anything changes: a missing file, a
// folder, or a file that is neither a picture (FITS, JPEG, PNG, TIFF) nor
// a framing plan (.kfp) is Refused with the reason.
StartFile classify(const QString &path);

// The file named on the command line `arguments` (the program's name
// first); None without one. More than one file is Refused.
StartFile startFile(const QStringList &arguments, const QString &version);

} // namespace commandline
