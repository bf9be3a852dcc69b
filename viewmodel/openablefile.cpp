#include "openablefile.h"

#include <QFileInfo>
#include <QStringList>

namespace openablefile {

namespace {

// The endings of "Open Picture..."'s filter (localPictureFilter()).
const QStringList PictureEndings{
    QStringLiteral(".fits"),    QStringLiteral(".fit"),    QStringLiteral(".fts"),    QStringLiteral(".fz"),
    QStringLiteral(".fits.gz"), QStringLiteral(".fit.gz"), QStringLiteral(".fts.gz"), QStringLiteral(".jpg"),
    QStringLiteral(".jpeg"),    QStringLiteral(".png"),    QStringLiteral(".tif"),    QStringLiteral(".tiff")};
const QString PlanEnding = QStringLiteral(".kfp");

bool endsWithAny(const QString &name, const QStringList &endings)
{
    for (const QString &ending : endings)
        if (name.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

OpenableFile classify(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {OpenableFile::Kind::Refused, {}, QStringLiteral("The file \"%1\" does not exist.").arg(path)};
    if (info.isDir())
        return {OpenableFile::Kind::Refused, {},
                QStringLiteral("\"%1\" is a folder, not a picture or a framing plan.").arg(path)};
    const QString name = info.fileName();
    if (endsWithAny(name, PictureEndings))
        return {OpenableFile::Kind::Picture, info.absoluteFilePath(), {}};
    if (name.endsWith(PlanEnding, Qt::CaseInsensitive))
        return {OpenableFile::Kind::Plan, info.absoluteFilePath(), {}};
    return {OpenableFile::Kind::Refused, {},
            QStringLiteral("\"%1\" is neither a picture (FITS, JPEG, PNG, TIFF) nor a framing plan (.kfp).").arg(path)};
}

} // namespace openablefile
