/*
 * Checks where the program finds its shipped files and its user files, using real folders made
 * inside a QTemporaryDir. Two functions are checked on their own: sharedDataFolder, which finds
 * the shipped folder from the executable's folder, and userDataFolder, which finds the user folder
 * from an environment. seedFolder copies the shipped files into the user folder and keeps every
 * file the user already has. ProgramFolder::prepare is then checked as a whole. For an installed
 * layout it seeds the user folder and moves the working directory into it; for a build layout it
 * leaves both alone. The WorkingDirectory helper puts the working directory back after the tests
 * that move it.
 */
#include "korvaneerror.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where an installed program and one in its build folder keep their files,
// on real folders laid out like an installation and like a build.
class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void installedOnlyBesideShareKorvane_data();
    void installedOnlyBesideShareKorvane();
    void userFolderFollowsXdgDataHome_data();
    void userFolderFollowsXdgDataHome();
    void seedingAddsMissingFilesAndKeepsTheUsers();
    void seedingIntoAFolderThatCannotBeMadeFails();
    void installedProgramWorksInTheSeededUserFolder();
    void buildFolderProgramKeepsItsWorkingDirectory();
};

namespace {

// Makes every missing parent folder first, so tests can name nested paths directly. A failing
// QVERIFY here returns only from this helper, and the calling test then goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Gives the marker "<missing>" for a file that cannot be opened, so a QCOMPARE tells an absent
    // file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QProcessEnvironment environment(const QString &home, const QString &dataHome)
{
    // Starts from an empty environment rather than the system one, so the results do not depend on
    // the HOME or XDG_DATA_HOME of whoever runs the tests.
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    // A null string leaves XDG_DATA_HOME unset, while "" sets it to empty. The "unset" and "empty"
    // rows depend on this difference.
    if (!dataHome.isNull())
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

// Restores the working directory the test changes.
struct WorkingDirectory
{
    // Captured when the object is made and restored in its destructor, so an early return from a
    // failed QCOMPARE still puts the directory back.
    QString saved = QDir::currentPath();
    ~WorkingDirectory() { QDir::setCurrent(saved); }
};

} // namespace

void TestProgramFolder::installedOnlyBesideShareKorvane_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("shared");

    QTest::newRow("installed under a prefix") << QStringList{"usr/bin", "usr/share/korvane"} << "usr/bin"
                                              << "usr/share/korvane";
    QTest::newRow("bin without share/korvane") << QStringList{"usr/bin", "usr/share/other"} << "usr/bin" << "";
    // From build/korvane, the path ../share/korvane does exist, yet no shared folder is expected.
    // A share folder next to the executable's folder is not enough on its own.
    QTest::newRow("build folder beside a share/korvane") << QStringList{"build/korvane", "build/share/korvane"}
                                                         << "build/korvane" << "";
}

void TestProgramFolder::installedOnlyBesideShareKorvane()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, executableFolder);
    QFETCH(QString, shared);

    QTemporaryDir root;
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    // An empty "shared" column means no shared folder is expected. Otherwise the expected path is
    // that folder inside the temporary root.
    const QString expected = shared.isEmpty() ? QString() : root.filePath(shared);
    QCOMPARE(programfolder::sharedDataFolder(root.filePath(executableFolder)), expected);
}

void TestProgramFolder::userFolderFollowsXdgDataHome_data()
{
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("set") << "/data/home" << "/data/home/korvane";
    QTest::newRow("unset") << QString() << "/home/user/.local/share/korvane";
    QTest::newRow("empty") << "" << "/home/user/.local/share/korvane";
    QTest::newRow("relative, so ignored") << "data" << "/home/user/.local/share/korvane";
}

void TestProgramFolder::userFolderFollowsXdgDataHome()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);
    QCOMPARE(programfolder::userDataFolder(environment("/home/user", dataHome)), expected);
}

void TestProgramFolder::seedingAddsMissingFilesAndKeepsTheUsers()
{
    QTemporaryDir root;
    const QString shared = root.filePath("share/korvane");
    const QString user = root.filePath("home/.local/share/korvane");
    // The user already has their own sensor.lst, and the first seed must not overwrite it.
    writeFile(shared + "/sensor.lst", "shipped sensors");
    writeFile(shared + "/korvane.ini", "shipped settings");
    writeFile(user + "/sensor.lst", "updated by the user");

    programfolder::seedFolder(shared, user);
    QCOMPARE(readFile(user + "/sensor.lst"), QByteArray("updated by the user"));
    QCOMPARE(readFile(user + "/korvane.ini"), QByteArray("shipped settings"));

    // A later install brings a new file and changed ones: only the new one
    // arrives, and no temporary file is left behind.
    writeFile(shared + "/korvane.ini", "settings of a later release");
    // The second install adds a new file and changes one the user already has. Only m42.jpg may be
    // copied.
    writeFile(shared + "/m42.jpg", "new picture");
    writeFile(user + "/korvane.ini", "edited by the user");
    programfolder::seedFolder(shared, user);
    QCOMPARE(readFile(user + "/korvane.ini"), QByteArray("edited by the user"));
    QCOMPARE(readFile(user + "/m42.jpg"), QByteArray("new picture"));
    // Lists files only, sorted by name. Exactly these three show that no temporary file from
    // copying is left behind.
    QCOMPARE(QDir(user).entryList(QDir::Files, QDir::Name), (QStringList{"korvane.ini", "m42.jpg", "sensor.lst"}));
}

void TestProgramFolder::seedingIntoAFolderThatCannotBeMadeFails()
{
    QTemporaryDir root;
    writeFile(root.filePath("share/korvane/sensor.lst"), "shipped");
    // A plain file called "home" stops the folder home/korvane from being made, so seeding must
    // throw instead of going on.
    writeFile(root.filePath("home"), "a file where the folder should be");
    QVERIFY_THROWS_EXCEPTION(KorvaneError,
                             programfolder::seedFolder(root.filePath("share/korvane"), root.filePath("home/korvane")));
}

void TestProgramFolder::installedProgramWorksInTheSeededUserFolder()
{
    WorkingDirectory restore;
    QTemporaryDir root;
    writeFile(root.filePath("usr/bin/korvane"), "program");
    writeFile(root.filePath("usr/share/korvane/images.lst"), "catalogue");
    const QString user = root.filePath("data/korvane");

    const ProgramFolder folder = ProgramFolder::prepare(root.filePath("usr/bin"),
                                                        environment(root.filePath("home"), root.filePath("data")));
    QVERIFY(folder.installed);
    QCOMPARE(folder.path, user);
    QVERIFY(folder.problem.isEmpty());
    // prepare moves the working directory into the seeded user folder. WorkingDirectory undoes
    // this when the test ends.
    QCOMPARE(QDir::currentPath(), user);
    // Every window finds the data files in the seeded folder.
    QCOMPARE(folder.dataPath, user);
    QCOMPARE(programfolder::dataFolder(), user);
    // A relative read resolves in the new working directory, which shows that the catalogue was
    // seeded there.
    QCOMPARE(readFile("images.lst"), QByteArray("catalogue"));
}

void TestProgramFolder::buildFolderProgramKeepsItsWorkingDirectory()
{
    WorkingDirectory restore;
    QTemporaryDir root;
    writeFile(root.filePath("build/korvane/sensor.lst"), "built");
    const QString before = QDir::currentPath();

    const ProgramFolder folder = ProgramFolder::prepare(root.filePath("build/korvane"),
                                                        environment(root.filePath("home"), QString()));
    QVERIFY(!folder.installed);
    QCOMPARE(folder.path, root.filePath("build/korvane"));
    QCOMPARE(QDir::currentPath(), before);
    // The data files stay in the working directory, not beside the program.
    QCOMPARE(folder.dataPath, before);
    // No user folder was made, so prepare does not seed for a program that runs from its build
    // folder.
    QVERIFY(!QFileInfo::exists(root.filePath("home/.local/share/korvane")));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
