// The file named on the command line: a picture, a framing plan, or a clear
// reason why it is neither; names with blanks, a leading dash and letters
// beyond ASCII are files like any other.

#include "commandline.h"

#include <QtTest>

using commandline::StartFile;

// Each data row runs in a fresh temporary folder. The file is created there only when `create` is
// set, and its path goes to commandline::startFile as the one argument after "--". The run then
// checks the kind it gets back, and either the absolute path or the reason given.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void namedFileIsClassified_data();
    void namedFileIsClassified();
    void noFileOpensNothing();
};

// `said` is a fragment of the refusal text; left empty, the row expects a path back and no
// refusal.
void TestCommandLine::namedFileIsClassified_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("FITS picture") << "frame.fits" << true << int(StartFile::Kind::Picture) << "";
    QTest::newRow("JPEG, upper case") << "Last Night.JPG" << true << int(StartFile::Kind::Picture) << "";
    QTest::newRow("leading dash, non-ASCII") << "-M\u00f6we \u00e9t\u00e9.png" << true << int(StartFile::Kind::Picture) << "";
    QTest::newRow("gzip-compressed FITS, as the open dialog offers") << "frame.fits.gz" << true
                                                                     << int(StartFile::Kind::Picture) << "";
    QTest::newRow("plan") << "night.kfp" << true << int(StartFile::Kind::Plan) << "";
    QTest::newRow("missing") << "gone.fits" << false << int(StartFile::Kind::Refused) << "does not exist";
    // namedFileIsClassified makes a "pictures" folder for every row, so this name exists as a
    // directory even though `create` is false.
    QTest::newRow("folder") << "pictures" << false << int(StartFile::Kind::Refused) << "is a folder";
    QTest::newRow("neither") << "notes.txt" << true << int(StartFile::Kind::Refused) << "neither a picture";
}

void TestCommandLine::namedFileIsClassified()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(int, kind);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("pictures"));
    const QString path = dir.filePath(name);
    if (create) {
        // The file is left empty when `file` goes out of scope, so every kind expected here comes
        // from the file's existence and its name alone.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Through the parser: "--" ends the options, so a leading dash names a file.
    const StartFile start = commandline::startFile({QStringLiteral("korvane"), QStringLiteral("--"), path},
                                                   QStringLiteral("1.0"));
    QCOMPARE(int(start.kind), kind);
    if (said.isEmpty()) {
        // An accepted file comes back as an absolute path; a refused one comes back with no path
        // and a reason.
        QCOMPARE(start.path, QFileInfo(path).absoluteFilePath());
    } else {
        QVERIFY2(start.problem.contains(said), qPrintable(start.problem));
        QVERIFY(start.path.isEmpty());
    }
}

void TestCommandLine::noFileOpensNothing()
{
    QCOMPARE(int(commandline::startFile({QStringLiteral("korvane")}, QStringLiteral("1.0")).kind),
             int(StartFile::Kind::None));
    QTemporaryDir dir;
    // Two names, neither of them created, give Refused rather than None; only a missing name gives
    // None.
    const StartFile two = commandline::startFile({QStringLiteral("korvane"), dir.filePath(QStringLiteral("a.png")),
                                                  dir.filePath(QStringLiteral("b.png"))},
                                                 QStringLiteral("1.0"));
    QCOMPARE(int(two.kind), int(StartFile::Kind::Refused));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
