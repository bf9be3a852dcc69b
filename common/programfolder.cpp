/*
 * Chooses between two layouts from the executable's folder. Without share/korvane beside a bin
 * folder, the files stay where they are. Otherwise the user's data folder is seeded from the
 * shared one and becomes the working directory. dataFolder only reads the working directory, so in
 * the installed case prepare must change it before asking.
 */
#include "programfolder.h"

#include "korvaneerror.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace programfolder {

QString dataFolder()
{
    return QDir::currentPath();
}

QString sharedDataFolder(const QString &executableFolder)
{
    const QDir bin(executableFolder);
    // Only a folder named exactly "bin" counts as installed.
    if (bin.dirName() != QLatin1String("bin"))
        return {};
    // cleanPath resolves the "..": /usr/bin gives /usr/share/korvane.
    const QString shared = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/korvane")));
    return QFileInfo(shared).isDir() ? shared : QString();
}

QString userDataFolder(const QProcessEnvironment &environment)
{
    const QString dataHome = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored, as is an empty one.
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return QDir(dataHome).filePath(QStringLiteral("korvane"));
    return QDir(environment.value(QStringLiteral("HOME"))).filePath(QStringLiteral(".local/share/korvane"));
}

void seedFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw KorvaneError(QStringLiteral("Cannot create folder \"%1\".").arg(to));
    const QDir source(from);
    const QDir target(to);
    for (const QString &name : source.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString destination = target.filePath(name);
        // exists follows links, so a dangling link reads as missing; isSymLink keeps it from being
        // overwritten.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            continue;
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw KorvaneError(QStringLiteral("Cannot read file \"%1\". %2").arg(file.fileName(), file.errorString()));
        writeFileAtomically(destination, file.readAll());
    }
}

} // namespace programfolder

ProgramFolder ProgramFolder::prepare(const QString &executableFolder, const QProcessEnvironment &environment)
{
    ProgramFolder folder;
    const QString shared = programfolder::sharedDataFolder(executableFolder);
    if (shared.isEmpty()) {
        folder.path = executableFolder;
        folder.dataPath = programfolder::dataFolder();
        return folder;
    }
    folder.installed = true;
    folder.path = programfolder::userDataFolder(environment);
    // A seeding failure is recorded in problem rather than thrown, and startup goes on.
    try {
        programfolder::seedFolder(shared, folder.path);
    } catch (const KorvaneError &e) {
        folder.problem = e.message();
    }
    // The program opens its files by bare name.
    QDir::setCurrent(folder.path);
    folder.dataPath = programfolder::dataFolder();
    return folder;
}
