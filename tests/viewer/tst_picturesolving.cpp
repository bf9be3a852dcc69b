// "Solve Picture...", "Use Picture's Angle" and "Save Sky Coordinates..." in
// the image window, with a fake solve-field first on the PATH that answers
// with a known solution (the real solver is tested in tests/solver).

#include "../picture/fitsfixture.h"
#include "filedigest.h"
#include "framingplan.h"
#include "imagewindowfixture.h"
#include "localpictureopener.h"
#include "picturesolving.h"
#include "solvefield.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

QByteArray card(const char *key, const QByteArray &value)
{
    return (QByteArray(key).leftJustified(8) + "= " + value.rightJustified(20)).leftJustified(80);
}

// The fake: waits `seconds`, then writes a TAN solution of the 1800 x 1800
// picture, 2"/px, turned so that its up lies at position angle 30 — unless
// its arguments hold `unsolvedWith`: then it ends finding nothing. Each
// run's arguments are a line of arguments.txt.
void writeFake(const QTemporaryDir &dir, double seconds, const QByteArray &unsolvedWith = {})
{
    const double s = 2.0 / 3600;
    const double c = std::cos(30 * M_PI / 180), n = std::sin(30 * M_PI / 180);
    const QByteArray header = card("CTYPE1", "'RA---TAN'") + card("CTYPE2", "'DEC--TAN'") + card("CRVAL1", "10.5")
                              + card("CRVAL2", "41.2") + card("CRPIX1", "900.5") + card("CRPIX2", "900.5")
                              + card("CD1_1", QByteArray::number(-s * c, 'E', 12))
                              + card("CD1_2", QByteArray::number(s * n, 'E', 12))
                              + card("CD2_1", QByteArray::number(s * n, 'E', 12))
                              + card("CD2_2", QByteArray::number(s * c, 'E', 12)) + QByteArray("END").leftJustified(80);
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QDir(dir.path()).mkpath(QStringLiteral("index"));
    QFile solution(dir.filePath(QStringLiteral("solution.wcs")));
    QVERIFY(solution.open(QIODevice::WriteOnly));
    solution.write(header);
    solution.close();
    QFile(dir.filePath(QStringLiteral("index/index-4110.fits"))).open(QIODevice::WriteOnly);
    QFile file(dir.filePath(QStringLiteral("bin/solve-field")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray unsolved = unsolvedWith.isEmpty() ? QByteArray()
                                                       : "case \"$all\" in *" + unsolvedWith + "*) exit 0;; esac\n";
    file.write("#!/bin/sh\nall=\"$*\"\necho \"$@\" >> '" + QFile::encodeName(dir.filePath(QStringLiteral("arguments.txt"))) + "'\n"
               "out=\nwhile [ $# -gt 0 ]; do [ \"$1\" = --dir ] && out=$2; shift; done\ncd \"$out\" || exit 9\n"
               "echo 'simplexy: found 50 sources'\nsleep " + QByteArray::number(seconds) + "\n" + unsolved +
               "touch picture.solved\ncp '" + QFile::encodeName(solution.fileName()) + "' picture.wcs\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The image window shown, solve-field faked as writeFake makes it.
struct FakeSolverWindow
{
    explicit FakeSolverWindow(double seconds, const QByteArray &unsolvedWith = {})
    {
        f.writeAll();
        writeFake(tools, seconds, unsolvedWith);
        w = &f.open();
        w->show();
        exposed = QTest::qWaitForWindowExposed(w);
        w->pictureSolving()->setSetup(
            {tools.filePath(QStringLiteral("bin/solve-field")), tools.filePath(QStringLiteral("index")), 60});
    }

    ImageWindowFixture f;
    QTemporaryDir tools;
    TForm2 *w = nullptr;
    bool exposed = false;
};

// A 600 x 600 survey picture at 2"/px centred on `raDeg`, `decDeg`.
SourcePicture surveyAt(double raDeg, double decDeg)
{
    SourcePicture survey;
    survey.picture = QImage(600, 600, QImage::Format_RGB32);
    survey.scaleArcsecPerPixel = 2;
    survey.sky = SourcePicture::Sky::Centre;
    survey.centreRaDeg = raDeg;
    survey.centreDecDeg = decDeg;
    return survey;
}

} // namespace

class TestPictureSolving : public QObject
{
    Q_OBJECT

private slots:
    void solvedPictureGetsItsSky();
    void cancelKeepsThePicture();
    void missingSolverSaysWhatToInstall();
    void filesPointingHintsTheSolve();
    void guessesHintTheSolveThenMakeWay();
    void framingOnASolvedFileIsSavedAndOpened();
    void solutionOfAPictureReplacedMeanwhileIsNotUsed();
};

void TestPictureSolving::solvedPictureGetsItsSky()
{
    FakeSolverWindow fake(1);
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    f.choose(0);
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    PictureSolving *solving = w.pictureSolving();
    QVERIFY(!solving->UsePictureAngle1->isEnabled());

    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    QVERIFY(solving->progressBox()->isVisible());
    QVERIFY(solving->isSolving());
    // The window goes on while the solver runs (the gaps of its event
    // loop are measured by bench/solve): a timer started now fires before
    // the solve, a second long, ends.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = !ended.isEmpty() ? false : true; });
    QVERIFY(ended.wait(20000));
    QVERIFY(ticked);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!solving->progressBox()->isVisible());

    const QStringList messages = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QStringLiteral("Up direction: position angle 30.0")), qPrintable(messages[0]));
    QVERIFY(messages[0].contains(QStringLiteral("Scale: 2.000\"/pixel")));
    QVERIFY(messages[0].contains(QStringLiteral("Field: 60.0' x 60.0'")));
    QVERIFY(messages[0].contains(QStringLiteral("Mirrored: no")));
    QVERIFY(messages[0].contains(QStringLiteral("RA 00h 42m 00.0s, Dec +41\u00b0 12' 00\"")));
    QVERIFY(w.statusText(4).startsWith(QStringLiteral("Solved: ")));
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    QVERIFY(w.shown().skyMapping());
    QVERIFY(std::abs(w.shown().CurrentImage.ScaleArcsecPerPixel - 2) < 1e-6);
    // The read-out is the solution's, "True Sky Positions" or not.
    QVERIFY(w.pointerSkyAt(QPoint(10, 10)));
    QVERIFY(w.SetCoordinate1->isEnabled());

    // "Use Picture's Angle": the camera at the picture's angle, the frame
    // along its edges.
    solving->updateItems();
    QVERIFY(solving->UsePictureAngle1->isEnabled());
    solving->UsePictureAngle1->trigger();
    QCOMPARE(w.frames().framingLayout().angleDeg, 30.0);

    // "Save Sky Coordinates...": a name without .wcs gets it; the header
    // file is one other tools read.
    QVERIFY(solving->SaveSkyCoordinates1->isEnabled());
    f.scripted.fileAnswers.append(f.path(QStringLiteral("m31.jpg")));
    const QByteArray picture = [&] {
        QFile file(f.path(QStringLiteral("m31.jpg")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    solving->SaveSkyCoordinates1->trigger();
    QFile saved(f.path(QStringLiteral("m31.wcs")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray header = saved.readAll();
    QCOMPARE(header.size() % 2880, 0);
    const PictureWcs again = PictureWcs::fromHeader(header, 1800, 1800);
    QVERIFY(again.hasSkyCoordinates());
    QVERIFY(std::abs(solvefield::upPositionAngleDeg(again) - 30) < 1e-6);
    QFile original(f.path(QStringLiteral("m31.jpg")));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), picture);

    // Another picture takes the solution away.
    QCOMPARE(f.images().showCataloguePicture(QStringLiteral("m31")), QString());
    solving->updateItems();
    QVERIFY(!solving->SaveSkyCoordinates1->isEnabled());
}

void TestPictureSolving::cancelKeepsThePicture()
{
    FakeSolverWindow fake(30);
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    f.choose(0);
    const QImage before = w.Image1->picture();
    PictureSolving *solving = w.pictureSolving();
    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    QTRY_COMPARE(solving->progressBox()->labelText(), QStringLiteral("Finding stars..."));
    const auto buttons = solving->progressBox()->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 1);
    buttons.first()->click();
    QVERIFY(ended.wait(5000));
    QVERIFY(!solving->isSolving());
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates);
    QCOMPARE(w.Image1->picture(), before);
    QVERIFY(f.scripted.texts(QStringLiteral("message")).isEmpty());
    QCOMPARE(w.statusText(4), QStringLiteral("Solving was cancelled."));
}

void TestPictureSolving::missingSolverSaysWhatToInstall()
{
    ImageWindowFixture f;
    f.writeAll();
    TForm2 &w = f.open();
    PictureSolving *solving = w.pictureSolving();
    QTemporaryDir empty;
    solving->setSetup({empty.filePath(QStringLiteral("solve-field")), {}, 60});
    QVERIFY(solving->SolvePicture1->text().contains(QLatin1String(solvefield::InstallCommand)));
    solving->SolvePicture1->trigger();
    QVERIFY(!solving->isSolving());
    const QStringList messages = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].contains(QLatin1String(solvefield::InstallCommand)));
}

// A FITS frame without sky coordinates whose header says where the
// telescope pointed (OBJCTRA/OBJCTDEC): the solver is told to look there.
void TestPictureSolving::filesPointingHintsTheSolve()
{
    FakeSolverWindow fake(0);
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    fitsfixture::Image frame;
    frame.axes = {64, 48};
    frame.raw.assign(64 * 48, 100);
    frame.cards = {"OBJCTRA = '05 34 31.94'", "OBJCTDEC= '+22 00 52.2'"};
    const QString path = f.path(QStringLiteral("light.fits"));
    fitsfixture::write(path, frame);
    f.scripted.fileAnswers << path;
    w.localPictures()->OpenPicture1->trigger();
    QTRY_VERIFY(w.shown().pointing().has_value());
    QVERIFY(!w.shown().CurrentImage.HasSkyCoordinates); // a hint, not sky coordinates

    PictureSolving *solving = w.pictureSolving();
    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    QVERIFY(ended.wait(20000));
    QFile arguments(fake.tools.filePath(QStringLiteral("arguments.txt")));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QString given = QString::fromUtf8(arguments.readAll());
    QVERIFY2(given.contains(QStringLiteral("--ra 83.633083 --dec 22.014500 --radius")), qPrintable(given));

    // The next picture, without a header's pointing: no position hint.
    f.choose(0);
    QTRY_VERIFY(!w.shown().pointing());
}

void TestPictureSolving::guessesHintTheSolveThenMakeWay()
{
    // Solved only without a position: the guessed target is not the frame's.
    FakeSolverWindow fake(0, "--ra");
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    CameraOpticsData optics{10, 7};
    optics.pixelScaleArcsec = 2.5;
    w.DallaForm1(1, optics);
    // The target last looked at, from a survey.
    w.showSourcePicture(surveyAt(83.625, 22.017));
    // The user's own frame: no scale, no sky, no pointing.
    f.write(QStringLiteral("frame.jpg"), jpegOf(64, 48));
    f.scripted.fileAnswers << f.path(QStringLiteral("frame.jpg"));
    w.localPictures()->OpenPicture1->trigger();
    QTRY_VERIFY(!w.shown().CurrentImage.HasSkyCoordinates);

    PictureSolving *solving = w.pictureSolving();
    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    QVERIFY(ended.wait(20000));
    QCOMPARE(ended.size(), 1);

    QFile arguments(fake.tools.filePath(QStringLiteral("arguments.txt")));
    QVERIFY(arguments.open(QIODevice::ReadOnly));
    const QStringList runs = QString::fromUtf8(arguments.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(runs.size(), 2);
    // First the guesses: the camera's scale within 20 % and the target.
    QVERIFY2(runs[0].contains(QStringLiteral("--scale-low 2 --scale-high 3")), qPrintable(runs[0]));
    QVERIFY2(runs[0].contains(QStringLiteral("--ra 83.625000 --dec 22.017000 --radius 5")), qPrintable(runs[0]));
    // Then, found nothing, the picture alone.
    QVERIFY2(!runs[1].contains(QStringLiteral("--ra")) && !runs[1].contains(QStringLiteral("--scale-low")),
             qPrintable(runs[1]));
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    QCOMPARE(f.scripted.texts(QStringLiteral("message")).size(), 1);
    QVERIFY(f.scripted.texts(QStringLiteral("message"))[0].startsWith(QStringLiteral("The picture is solved.")));
}

// "Save Framing..." on the user's solved frame names the file by its path
// and digest and keeps the solution: the plan opens on that very file with
// its sky, and on no other.
void TestPictureSolving::framingOnASolvedFileIsSavedAndOpened()
{
    FakeSolverWindow fake(0);
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    const QString frame = f.path(QStringLiteral("Nacht 3 – M 31.jpg"));
    f.write(QStringLiteral("Nacht 3 – M 31.jpg"), jpegOf(1800, 1800));
    f.scripted.fileAnswers << frame;
    w.localPictures()->OpenPicture1->trigger();
    QTRY_COMPARE(w.shown().request(), frame);
    PictureSolving *solving = w.pictureSolving();
    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    QVERIFY(ended.wait(20000));
    QVERIFY(w.shown().CurrentImage.HasSkyCoordinates);
    f.optics = CameraOpticsData{10, 7};
    f.optics.train = {QStringLiteral("ZWO ASI533MC"), 1000, 200, 1};
    w.DallaForm1(1, f.optics);
    w.frames().CheckBox1->click();
    w.frames().Button5->click();

    f.scripted.fileAnswers << f.path(QStringLiteral("m31.kfp"));
    w.frames().SaveFraming1Click();
    const FramingPlan saved = framingplan::readPlan(f.path(QStringLiteral("m31.kfp")), Settings());
    QCOMPARE(saved.source, PictureSource::File);
    QCOMPARE(saved.request, frame);
    QCOMPARE(saved.fileDigest, *fileSha256(frame));
    QVERIFY(saved.solvedCards.contains("CRVAL1"));
    QVERIFY(saved.hasSkyCoordinates);
    QCOMPARE(saved.panels.rows.size(), size_t(2));

    // Another picture, then the plan: the file again, with its sky.
    f.choose(0);
    QVERIFY(!w.shown().ownSkyMapping());
    f.scripted.fileAnswers << f.path(QStringLiteral("m31.kfp"));
    w.frames().OpenFraming1Click();
    QCOMPARE(f.scripted.texts(QStringLiteral("message")).size(), 1); // "The picture is solved." only
    QCOMPARE(w.shown().request(), frame);
    QVERIFY(w.shown().ownSkyMapping());
    const auto panelsText = [](const FramingPlan &plan) {
        const QByteArray text = framingplan::planText(plan);
        return text.mid(text.indexOf("[Panels]"));
    };
    QCOMPARE(panelsText(w.frames().currentPlan()), panelsText(saved));
    solving->updateItems();
    QVERIFY(solving->SaveSkyCoordinates1->isEnabled());

    // The file changed since: refused, nothing changes.
    w.showSourcePicture(surveyAt(10.5, 41.2));
    const QImage before = w.Image1->picture();
    QFile changed(frame);
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("x");
    changed.close();
    f.scripted.fileAnswers << f.path(QStringLiteral("m31.kfp"));
    w.frames().OpenFraming1Click();
    const QStringList said = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[1].contains(QStringLiteral("has changed since the plan was saved")), qPrintable(said[1]));
    QCOMPARE(w.Image1->picture(), before);
    QVERIFY(w.shown().request() != frame);
}

// The window goes on while the solver runs: a picture shown meanwhile does
// not take the solution of the one that was solved.
void TestPictureSolving::solutionOfAPictureReplacedMeanwhileIsNotUsed()
{
    FakeSolverWindow fake(1);
    QVERIFY(fake.exposed);
    ImageWindowFixture &f = fake.f;
    TForm2 &w = *fake.w;
    f.choose(0);
    PictureSolving *solving = w.pictureSolving();
    QSignalSpy ended(solving, &PictureSolving::solveEnded);
    solving->SolvePicture1->trigger();
    w.showSourcePicture(surveyAt(83.625, 22.017));
    QVERIFY(ended.wait(20000));
    const QStringList said = f.scripted.texts(QStringLiteral("message"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].contains(QStringLiteral("changed while it was being solved")), qPrintable(said[0]));
    QVERIFY(!w.shown().ownSkyMapping());
    QCOMPARE(w.shown().CurrentImage.CentreRaDeg, 83.625);
}

QTEST_MAIN(TestPictureSolving)
#include "tst_picturesolving.moc"
