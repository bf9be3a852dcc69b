/*
 * Builds every failed-download text from a wording's prefix and the failure's own words. Only
 * undecodable passes a file name through, and only the LoadingImage prefix uses it.
 * transferFailed, refused and pictureFault never show a file.
 */
#include "fetchmessages.h"

#include <QFileInfo>

namespace fetchmessages {

QString prefix(FailureWording wording, const QString &file)
{
    // A picture read from a file is named by its last part only: the file "/tmp/x/tmp.tif" gives
    // "Error loading image tmp.tif: ".
    switch (wording) {
    case FailureWording::Downloading: return QStringLiteral("Error downloading : ");
    case FailureWording::DownloadingFile: return QStringLiteral("Error downloading file: ");
    case FailureWording::LoadingImage:
        return file.isEmpty() ? QStringLiteral("Error loading image: ")
                              : QStringLiteral("Error loading image %1: ").arg(QFileInfo(file).fileName());
    case FailureWording::Bare: return {};
    }
    return {};
}

QString transferFailed(FailureWording wording, const QString &errorText, bool offlineNotCached)
{
    return prefix(wording) + errorText + (offlineNotCached ? QLatin1String(OfflineNotCached) : QLatin1String());
}

QString refused(const QString &reason)
{
    return QStringLiteral("Error: ") + reason;
}

QString undecodable(FailureWording wording, const QString &file, const QString &reason)
{
    return prefix(wording, file) + reason;
}

QString pictureFault(const DecodedPicture &decoded, PictureFormat format)
{
    // Only a JPEG gets the cut-short sentence. Every other fault, and a cut-short picture of
    // another format, takes the decoder's own text.
    if (decoded.fault == DecodedPicture::Fault::CutShort && format == PictureFormat::Jpeg)
        return QStringLiteral("The JPEG picture is cut short");
    return pictureFaultText(decoded);
}

} // namespace fetchmessages
