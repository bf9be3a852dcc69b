#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A file the user names to open in the image window: on the command line,
// dropped on the window, chosen from "Open Recent". What it is, decided
// before anything changes.
struct OpenableFile
{
    enum class Kind { None, Picture, Plan, Refused };
    Kind kind = Kind::None;
    QString path;    // absolute, for Picture and Plan
    QString problem; // for Refused: what the user reads, naming the file
};

namespace openablefile {

// The kinds of picture the image window opens and their file endings (lower
// case, compared without case), in the order "Open Picture..." offers them.
struct PictureKind
{
    QString name;
    QStringList endings;
};
const QList<PictureKind> &pictureKinds();
// FITS, also tile-compressed (.fz) and gzip-compressed (.fits.gz, ...).
const QStringList &fitsEndings();
bool endsWithAny(const QString &fileName, const QStringList &endings);

// A missing file, a folder, or a file that is neither a picture (FITS, also
// gzip-compressed, JPEG, PNG, TIFF: the kinds "Open Picture..." offers) nor
// a framing plan (.kfp) is Refused with the reason. Only the name and the
// file system's answer count: the content is read when the file opens.
OpenableFile classify(const QString &path);

} // namespace openablefile
