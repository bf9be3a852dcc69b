/*
 * Decides what a named file is from the file system's answer and its name alone. A missing path or
 * a folder is refused. A name ending in any picture kind's ending is a Picture, and a name ending
 * in .kfp is a Plan. Anything else is refused with a message naming the path.
 */
#include "openablefile.h"

#include <QFileInfo>
#include <QStringList>

namespace openablefile {

namespace {
const QString PlanEnding = QStringLiteral(".kfp");
} // namespace

const QList<PictureKind> &pictureKinds()
{
    // Built once on first call and shared by every caller. FITS takes its list from fitsEndings,
    // so the two never disagree.
    static const QList<PictureKind> kinds{
        {QStringLiteral("FITS"), fitsEndings()},
        {QStringLiteral("JPEG"), {QStringLiteral(".jpg"), QStringLiteral(".jpeg")}},
        {QStringLiteral("PNG"), {QStringLiteral(".png")}},
        {QStringLiteral("TIFF"), {QStringLiteral(".tif"), QStringLiteral(".tiff")}},
    };
    return kinds;
}

const QStringList &fitsEndings()
{
    static const QStringList endings{QStringLiteral(".fits"),    QStringLiteral(".fit"),    QStringLiteral(".fts"),
                                     QStringLiteral(".fz"),      QStringLiteral(".fits.gz"), QStringLiteral(".fit.gz"),
                                     QStringLiteral(".fts.gz")};
    return endings;
}

bool endsWithAny(const QString &fileName, const QStringList &endings)
{
    // Case is ignored, so "M31.FITS.GZ" matches ".fits.gz". The first matching ending ends the
    // search.
    for (const QString &ending : endings)
        if (fileName.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

OpenableFile classify(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {OpenableFile::Kind::Refused, {}, QStringLiteral("The file \"%1\" does not exist.").arg(path)};
    if (info.isDir())
        return {OpenableFile::Kind::Refused, {},
                QStringLiteral("\"%1\" is a folder, not a picture or a framing plan.").arg(path)};
    const QString name = info.fileName();
    // Pictures are tried before plans, in the order of pictureKinds.
    for (const PictureKind &kind : pictureKinds())
        if (endsWithAny(name, kind.endings))
            return {OpenableFile::Kind::Picture, info.absoluteFilePath(), {}};
    if (name.endsWith(PlanEnding, Qt::CaseInsensitive))
        return {OpenableFile::Kind::Plan, info.absoluteFilePath(), {}};
    return {OpenableFile::Kind::Refused, {},
            QStringLiteral("\"%1\" is neither a picture (FITS, JPEG, PNG, TIFF) nor a framing plan (.kfp).").arg(path)};
}

} // namespace openablefile
