#include "filedigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

std::optional<QString> fileMd5(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex().toUpper());
}
