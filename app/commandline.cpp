/*
 * Reads the command line for at most one file to open at start, leaves help, version and unknown
 * options to QCommandLineParser, and hands a single name to openablefile::classify.
 */
#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace commandline {

StartFile startFile(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Korvane: what a camera records behind a telescope, drawn on the object to photograph."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A picture or a framing plan (.kfp) to open."),
                                 QStringLiteral("[FILE]"));
    // Set before process() so that --version prints this program's version.
    QCoreApplication::setApplicationVersion(version);
    parser.process(arguments); // --help, --version and unknown options end here
    const QStringList files = parser.positionalArguments();
    // No file named gives a default StartFile, which the header calls None.
    if (files.isEmpty())
        return {};
    // Two or more names are refused with this reason, and none of them is opened.
    if (files.size() > 1)
        return {StartFile::Kind::Refused, {}, QStringLiteral("Korvane opens one file at a time.")};
    return openablefile::classify(files.first());
}

} // namespace commandline
