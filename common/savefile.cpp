/*
 * Writes a file's new content through QSaveFile and reports every failure as a KorvaneError with
 * the path and the reason.
 */
#include "savefile.h"

#include "korvaneerror.h"

#include <QSaveFile>

#include <csignal>

void failWritesPastFileSizeLimit()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void writeFileAtomically(const QString &path, const QByteArray &content)
{
    failWritesPastFileSizeLimit();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw KorvaneError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    const qint64 written = file.write(content);
    if (written != content.size()) {
        // A negative count is an error the device names; a short non-negative count has no message
        // of its own, so one is supplied.
        const QString reason = written < 0 ? file.errorString() : QStringLiteral("The disk is full or the file is too large.");
        file.cancelWriting();
        throw KorvaneError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason));
    }
    if (!file.commit())
        throw KorvaneError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}
