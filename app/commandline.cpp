#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace commandline {

namespace {

const QStringList PictureSuffixes{QStringLiteral("fits"), QStringLiteral("fit"), QStringLiteral("fts"),
                                  QStringLiteral("fz"),   QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("png"),  QStringLiteral("tif"), QStringLiteral("tiff")};
const QString PlanSuffix = QStringLiteral("kfp");

} // namespace

StartFile classify(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {StartFile::Kind::Refused, {}, QStringLiteral("The file \"%1\" does not exist.").arg(path)};
    if (info.isDir())
        return {StartFile::Kind::Refused, {},
                QStringLiteral("\"%1\" is a folder, not a picture or a framing plan.").arg(path)};
    const QString suffix = info.suffix().toLower();
    if (PictureSuffixes.contains(suffix))
        return {StartFile::Kind::Picture, info.absoluteFilePath(), {}};
    if (suffix == PlanSuffix)
        return {StartFile::Kind::Plan, info.absoluteFilePath(), {}};
    return {StartFile::Kind::Refused, {},
            QStringLiteral("\"%1\" is neither a picture (FITS, JPEG, PNG, TIFF) nor a framing plan (.kfp).").arg(path)};
}

StartFile startFile(const QStringList &arguments, const QString &version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Korvane: what a camera records behind a telescope, drawn on the object to photograph."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A picture or a framing plan (.kfp) to open."),
                                 QStringLiteral("[FILE]"));
    QCoreApplication::setApplicationVersion(version);
    parser.process(arguments); // --help, --version and unknown options end here
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return {};
    if (files.size() > 1)
        return {StartFile::Kind::Refused, {}, QStringLiteral("Korvane opens one file at a time.")};
    return classify(files.first());
}

} // namespace commandline
