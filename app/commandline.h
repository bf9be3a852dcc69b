#pragma once

#include "openablefile.h"

#include <QString>
#include <QStringList>

// `korvane [FILE]`: a picture or a framing plan to open at start, from a
// shell or the file manager's "Open With". --help and --version are
// answered by QCommandLineParser and end the program.
namespace commandline {

// A picture, a plan, a refusal with its reason (openablefile::classify), or
// None.
using StartFile = OpenableFile;

// The file named on the command line `arguments` (the program's name
// first); None without one. More than one file is Refused.
StartFile startFile(const QStringList &arguments, const QString &version);

} // namespace commandline
