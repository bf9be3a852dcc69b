// The parts of a solve that need no process: the solver's place, the
// picture and arguments handed to it, and the solution read back.

#include "solvefield.h"

#include <QtTest>

using namespace solvefield;

class TestSolveField : public QObject
{
    Q_OBJECT

private slots:
    void argumentsCarryTheHints_data();
    void argumentsCarryTheHints();
    void pictureIsWrittenBottomRowFirst();
    void largePictureIsShrunkAndItsSolutionGrownBack();
    void twentyThousandPixelFrameShrinksBlockByBlock();
    void solutionFileIsReadWithACap_data();
    void solutionFileIsReadWithACap();
    void missingSolverOrIndexSaysWhatToInstall();
};

void TestSolveField::argumentsCarryTheHints_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("unwanted");
    // No scale, no centre and a picture small enough that no downsampling is asked for.
    QTest::newRow("none") << 0.0 << false << QSize(1000, 800) << QStringList{}
                          << QStringList{"--scale-low", "--ra", "--downsample"};
    // 2.5 x 0.8 = 2 and 2.5 x 1.2 = 3; contains() also matches these if the value has decimals
    // after it.
    QTest::newRow("scale +-20 %") << 2.5 << false << QSize(1000, 800) << QStringList{"--scale-low 2", "--scale-high 3"}
                                  << QStringList{"--ra"};
    // The centre is written with six decimals.
    QTest::newRow("position") << 0.0 << true << QSize(1000, 800)
                              << QStringList{"--ra 83.625000", "--dec -5.500000", "--radius 3"} << QStringList{"--scale-low"};
    // The downsample factor grows with the picture: 2 for 2000 x 1500, 4 for 4000 x 3000.
    QTest::newRow("large: downsample 2") << 0.0 << false << QSize(2000, 1500) << QStringList{"--downsample 2"}
                                         << QStringList{};
    QTest::newRow("larger: downsample 4") << 0.0 << false << QSize(4000, 3000) << QStringList{"--downsample 4"}
                                          << QStringList{};
}

void TestSolveField::argumentsCarryTheHints()
{
    QFETCH(double, scale);
    QFETCH(bool, centre);
    QFETCH(QSize, size);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, unwanted);
    SolveHints hints;
    hints.scaleArcsecPerPixel = scale;
    if (centre)
        hints.centre = SkyPoint{83.625, -5.5};
    // Set in every row, but it appears on the command line only with a centre, as "none" and
    // "scale" show.
    hints.radiusDeg = 3;
    // A folder with a blank, a leading dash and letters beyond ASCII stays
    // one argument each.
    const QString folder = QStringLiteral("/tmp/-a folder \u00e9");
    // The last argument reaches the command line as --cpulimit 120.
    const QStringList args = arguments(folder + QStringLiteral("/picture.fits"), folder, folder + QStringLiteral("/s.cfg"),
                                       size, hints, 120);
    // Joined with blanks so an option and its value can be matched as one substring.
    const QString joined = args.join(u' ');
    for (const QString &w : wanted)
        QVERIFY2(joined.contains(w), qPrintable(joined));
    for (const QString &u : unwanted)
        QVERIFY2(!joined.contains(u), qPrintable(joined));
    QVERIFY(joined.contains(QStringLiteral("--cpulimit 120")));
    // The folder must be one whole element, not split at its blank.
    QVERIFY(args.contains(folder));
    // The input comes last, after the end of the options.
    QCOMPARE(args.last(), folder + QStringLiteral("/picture.fits"));
    // "--" ends the options, so the input path is never read as one.
    QCOMPARE(args[args.size() - 2], QStringLiteral("--"));
}

void TestSolveField::pictureIsWrittenBottomRowFirst()
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(0, 1, qRgb(255, 255, 255)); // bottom-left
    int factor = 0;
    const QByteArray fits = solverFits(picture, &factor);
    // A 3 by 2 picture is not shrunk.
    QCOMPARE(factor, 1);
    // FITS files come in whole 2880-byte blocks.
    QCOMPARE(fits.size() % 2880, 0);
    QVERIFY(fits.startsWith("SIMPLE  =                    T"));
    QVERIFY(fits.contains("NAXIS1  =                    3"));
    QVERIFY(fits.contains("NAXIS2  =                    2"));
    // The data starts after the one header block, one byte per pixel: byte 2880 is the bottom
    // row's first pixel, the white one.
    QCOMPARE(quint8(fits[2880]), quint8(255));
    // Byte 2883 begins the top row, three pixels on: black.
    QCOMPARE(quint8(fits[2880 + 3]), quint8(0));
}

void TestSolveField::largePictureIsShrunkAndItsSolutionGrownBack()
{
    // The width is MaxSolvedSide x 2 + 10; halving leaves MaxSolvedSide + 5, still too wide, so
    // the factor is 3 and NAXIS1 is (MaxSolvedSide x 2 + 10) / 3.
    QImage picture(MaxSolvedSide * 2 + 10, 300, QImage::Format_Grayscale8);
    picture.fill(0);
    int factor = 0;
    const QByteArray fits = solverFits(picture, &factor);
    QCOMPARE(factor, 3);
    QVERIFY(fits.contains(QByteArray("NAXIS1  = ") + QByteArray::number((MaxSolvedSide * 2 + 10) / 3).rightJustified(20)));

    // A solution of the shrunk picture maps its pixels where the full
    // picture's corresponding pixels lie.
    const auto card = [](const char *key, const QByteArray &value) {
        return (QByteArray(key).leftJustified(8) + "= " + value.rightJustified(20)).leftJustified(80);
    };
    QByteArray cards = card("CTYPE1", "'RA---TAN-SIP'") + card("CTYPE2", "'DEC--TAN-SIP'") + card("CRVAL1", "10.0")
                       + card("CRVAL2", "40.0") + card("CRPIX1", "100.5") + card("CRPIX2", "50.5")
                       + card("CD1_1", "-0.003") + card("CD1_2", "0.0") + card("CD2_1", "0.0") + card("CD2_2", "0.003")
                       + card("A_ORDER", "2") + card("A_0_2", "1.0E-5");
    const QSize shrunk(200, 100);
    // With factor 4 the 200 x 100 shrunk picture stands for an 800 x 400 one.
    const QByteArray grown = fullSizeCards(cards, 4);
    // The shrunk picture's linear solution, against which the grown one is
    // checked.
    QByteArray linear = cards.left(10 * 80);
    linear.replace("-SIP'", "'    ");
    const PictureWcs small = PictureWcs::fromHeader(linear, shrunk.width(), shrunk.height());
    // The distortion terms are dropped from the grown cards.
    QVERIFY(!grown.contains("A_ORDER"));
    QVERIFY(!grown.contains("-SIP"));
    const PictureWcs full = PictureWcs::fromHeader(grown, 800, 400);
    QVERIFY(full.hasSkyCoordinates());
    // Each full pixel covers a quarter of a shrunk one's angle.
    QVERIFY(std::abs(full.scaleArcsecPerPixel() * 4 / small.scaleArcsecPerPixel() - 1) < 1e-6);
    const SkyPoint a = *small.pixelToSky(QPointF(20, 30));
    // The full picture's coordinates are four times the shrunk ones, and both give the same sky
    // point.
    const SkyPoint b = *full.pixelToSky(QPointF(80, 120));
    QVERIFY(std::abs(a.raDeg - b.raDeg) < 1e-9 && std::abs(a.decDeg - b.decDeg) < 1e-9);
    // headerFile pads the cards to whole blocks and closes them with an END card.
    QCOMPARE(headerFile(grown).size() % 2880, 0);
    QVERIFY(headerFile(grown).contains(QByteArray("END").leftJustified(80)));
}

// A 20,000-pixel mono frame (400 MB) goes to the solver as a 4,000-pixel
// one, each pixel the mean of its 5 x 5 block, blocks aligned on the bottom
// row as FITS counts: a star there is where the grown solution puts it.
void TestSolveField::twentyThousandPixelFrameShrinksBlockByBlock()
{
    // 20000 x 19997 one-byte pixels are some 400 MB. Blocks start at the bottom row, so 3999
    // blocks leave two top rows over, and starTop = 2 + 3500 begins a block.
    const int width = 20000, height = 19997; // 19997 = 5 x 3999 + 2
    QImage frame(width, height, QImage::Format_Grayscale8);
    frame.fill(10);
    const int starLeft = 5000, starTop = 2 + 700 * 5;
    // The star fills exactly one 5 x 5 block, so its mean stays 255 while its neighbours' stay 10.
    for (int y = starTop; y < starTop + 5; ++y)
        std::fill_n(frame.scanLine(y) + starLeft, 5, uchar(255));
    int factor = 0;
    const QByteArray fits = solverFits(frame, &factor);
    QCOMPARE(factor, 5);
    const int shrunkWidth = width / 5, shrunkHeight = height / 5;
    QVERIFY(fits.contains(QByteArray("NAXIS1  = ") + QByteArray::number(shrunkWidth).rightJustified(20)));
    QVERIFY(fits.contains(QByteArray("NAXIS2  = ") + QByteArray::number(shrunkHeight).rightJustified(20)));
    QCOMPARE(fits.size() % 2880, 0);
    // The data, bottom row first, after the header's one block.
    const auto at = [&](int xFits, int yFits) {
        // FITS counts from 1 and from the bottom row, one byte per pixel.
        return uchar(fits.at(2880 + qsizetype(yFits - 1) * shrunkWidth + (xFits - 1)));
    };
    // starXFits = 5000 / 5 + 1 = 1001. The star's block is the 701st from the top of the 3999, so
    // starYFits = 3999 - 700 = 3299.
    const int starXFits = starLeft / 5 + 1, starYFits = shrunkHeight - 700;
    QCOMPARE(int(at(starXFits, starYFits)), 255);
    QCOMPARE(int(at(starXFits + 1, starYFits)), 10);
    QCOMPARE(int(at(starXFits, starYFits + 1)), 10);
    QCOMPARE(int(at(starXFits, starYFits - 1)), 10);
    // Grown back by fullSizeCards' rule, the star's shrunk pixel centre is
    // the centre of its block in the full frame (FITS y counts up from the
    // bottom row).
    const double xFull = (starXFits - 0.5) * 5 + 0.5, yFull = (starYFits - 0.5) * 5 + 0.5;
    // 5003 - 1 = 5002 is the middle column of 5000 to 5004.
    QCOMPARE(xFull - 1, starLeft + 2.0);
    // 19997 - 16493 = 3504 is the middle row of 3502 to 3506.
    QCOMPARE(height - yFull, starTop + 2.0);
}

void TestSolveField::solutionFileIsReadWithACap_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    const QByteArray cardEnd = QByteArray("END").leftJustified(80);
    // One card, END and 2720 blanks fill exactly one 2880-byte block.
    QTest::newRow("header") << QByteArray("CRVAL1  = 1").leftJustified(80) + cardEnd + QByteArray(2720, ' ') << QString();
    QTest::newRow("no END") << QByteArray(2880, 'x') << "no FITS header";
    // 80 bytes beyond MaxWcsBytes.
    QTest::newRow("too large") << QByteArray(MaxWcsBytes + 80, ' ') << "too large";
    QTest::newRow("empty") << QByteArray() << "no FITS header";
}

void TestSolveField::solutionFileIsReadWithACap()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("p.wcs")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QString said;
    const QByteArray cards = readWcsCards(file.fileName(), &said);
    if (problem.isEmpty()) {
        QVERIFY(said.isEmpty());
        // Only the card before END is returned; END and the padding are left out.
        QCOMPARE(cards.size(), 80);
    } else {
        QVERIFY2(said.contains(problem), qPrintable(said));
        QVERIFY(cards.isEmpty());
    }
    said.clear();
    // A missing file also yields a message; the returned cards are not needed here.
    readWcsCards(dir.filePath(QStringLiteral("missing.wcs")), &said);
    QVERIFY(!said.isEmpty());
}

void TestSolveField::missingSolverOrIndexSaysWhatToInstall()
{
    QTemporaryDir dir;
    SolverSetup setup;
    // An explicit program path that does not exist.
    setup.program = dir.filePath(QStringLiteral("no-solve-field"));
    QVERIFY(availabilityProblem(setup).contains(QLatin1String(InstallCommand)));

    const QByteArray oldPath = qgetenv("PATH");
    // PATH names only the empty temporary folder, and with program cleared solve-field is looked
    // up there.
    qputenv("PATH", dir.path().toLocal8Bit());
    setup.program.clear();
    QVERIFY(availabilityProblem(setup).contains(QStringLiteral("solve-field is not installed")));

    QFile fake(dir.filePath(QStringLiteral("solve-field")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    // Now executable on PATH, but the index folder holds only this script, no index file.
    fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    setup.indexFolder = dir.path();
    QVERIFY(availabilityProblem(setup).contains(QStringLiteral("no index files")));
    QVERIFY(availabilityProblem(setup).contains(QLatin1String(InstallCommand)));
    // An empty file with an index name is enough to clear the problem.
    QFile index(dir.filePath(QStringLiteral("index-4107.fits")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.close();
    QVERIFY(availabilityProblem(setup).isEmpty());
    // PATH is restored for the tests that follow.
    qputenv("PATH", oldPath);
}

QTEST_GUILESS_MAIN(TestSolveField)
#include "tst_solvefield.moc"
