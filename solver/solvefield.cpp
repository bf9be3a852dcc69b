/*
 * Holds what the plate solve needs apart from the process itself: finding solve-field and its
 * index files, writing the picture as a small 8-bit FITS file shrunk by a whole factor, and
 * building the arguments and config. It also reads stage lines and the solution's header cards.
 * The factor solverFits returns ties these together: fullSizeCards turns a solution for the shrunk
 * picture into one for the full picture. Cards are handled throughout as fixed 80-byte records.
 */
#include "solvefield.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace solvefield {

namespace {

// FITS header records are 80 bytes, and a FITS file is made of 2,880-byte blocks of 36 cards each.
constexpr int CardSize = 80;
constexpr int BlockSize = 2880;

QByteArray card(const QByteArray &keyword, const QByteArray &value)
{
    // The keyword is padded to 8 columns, "= " fills columns 9 and 10, and the value is
    // right-justified to end at column 30 unless it is longer; the whole card is padded or cut to
    // 80.
    return (keyword.leftJustified(8, ' ') + "= " + value.rightJustified(20, ' ')).leftJustified(CardSize, ' ', true);
}

QByteArray padded(QByteArray bytes, char fill)
{
    // A multiple of the block size is left as it is; six cards of 480 bytes gain 2,400 bytes of
    // fill.
    if (bytes.size() % BlockSize)
        bytes.append(BlockSize - bytes.size() % BlockSize, fill);
    return bytes;
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'E', 16);
}

bool hasIndexFiles(const QString &folder)
{
    const QDir dir(folder);
    return !dir.entryList({QStringLiteral("index-*.fits"), QStringLiteral("index-*.fits.fz")}, QDir::Files).isEmpty();
}

} // namespace

QString solverPath(const SolverSetup &setup)
{
    if (!setup.program.isEmpty()) {
        const QFileInfo info(setup.program);
        // A named program that is not an executable file gives an empty path, as a missing one
        // does, with no fall-back to the search path.
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("solve-field"));
}

QString indexFolder(const SolverSetup &setup)
{
    return setup.indexFolder.isEmpty() ? QString::fromLatin1(DefaultIndexFolder) : setup.indexFolder;
}

QString availabilityProblem(const SolverSetup &setup)
{
    const QString install = QString::fromLatin1(InstallCommand);
    // An empty answer means the solver can run: a program is found and the index folder holds at
    // least one index file.
    if (solverPath(setup).isEmpty())
        return setup.program.isEmpty()
                   ? QStringLiteral("The plate solver solve-field is not installed (%1).").arg(install)
                   : QStringLiteral("The plate solver %1 is not found (%2).").arg(setup.program, install);
    if (!hasIndexFiles(indexFolder(setup)))
        return QStringLiteral("The plate solver has no index files in %1 (%2).").arg(indexFolder(setup), install);
    return {};
}

namespace {
// `grey` shrunk by the whole factor `k`, each pixel the mean of its k x k
// block. Blocks start at the left column and end at the bottom row, as FITS
// counts pixels, so fullSizeCards' rule maps the solution back exactly; the
// partial blocks at the right and the top are left out.
QImage blockAveraged(const QImage &grey, int k)
{
    const int width = grey.width() / k;
    const int height = grey.height() / k;
    // Leftover rows are taken from the top, the first rows of the QImage: a height of 1,001 with k
    // = 2 skips row 0 and averages rows 1 to 1,000.
    const int firstRow = grey.height() % k;
    QImage shrunk(width, height, QImage::Format_Grayscale8);
    std::vector<quint32> sums(size_t(width), 0);
    const quint32 block = quint32(k) * quint32(k);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = firstRow + y * k; row < firstRow + (y + 1) * k; ++row) {
            const uchar *line = grey.constScanLine(row);
            for (int x = 0; x < width; ++x)
                for (int i = 0; i < k; ++i)
                    sums[size_t(x)] += line[x * k + i];
        }
        uchar *out = shrunk.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = uchar((sums[size_t(x)] + block / 2) / block);
    }
    return shrunk;
}
} // namespace

QByteArray solverFits(const QImage &picture, int *factor)
{
    const int side = std::max(picture.width(), picture.height());
    // The smallest whole factor that brings the longer side to MaxSolvedSide or below: a side of
    // twice MaxSolvedSide gives 2, and one pixel more gives 3.
    const int k = side > MaxSolvedSide ? (side + MaxSolvedSide - 1) / MaxSolvedSide : 1;
    *factor = k;
    // Grey first, then each k x k block averaged: a mono frame of 20,000
    // pixels a side is never widened to 32 bits on the way.
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (k > 1)
        grey = blockAveraged(grey, k);
    QByteArray header;
    header += card("SIMPLE", "T");
    header += card("BITPIX", "8");
    header += card("NAXIS", "2");
    header += card("NAXIS1", QByteArray::number(grey.width()));
    header += card("NAXIS2", QByteArray::number(grey.height()));
    header += QByteArray("END").leftJustified(CardSize, ' ');
    QByteArray bytes = padded(header, ' ');
    bytes.reserve(bytes.size() + qsizetype(grey.width()) * grey.height() + BlockSize);
    // FITS row 1 is the bottom row.
    for (int y = grey.height() - 1; y >= 0; --y)
        bytes.append(reinterpret_cast<const char *>(grey.constScanLine(y)), grey.width());
    return padded(bytes, '\0');
}

QStringList arguments(const QString &fitsPath, const QString &folder, const QString &configPath, QSize solvedSize,
                      const SolveHints &hints, int timeLimitSeconds)
{
    QStringList args{
        QStringLiteral("--config"), configPath,
        QStringLiteral("--dir"), folder,
        QStringLiteral("--overwrite"),
        QStringLiteral("--no-plots"),
        QStringLiteral("--new-fits"), QStringLiteral("none"),
        QStringLiteral("--cpulimit"), QString::number(std::max(1, timeLimitSeconds)),
    };
    if (hints.scaleArcsecPerPixel > 0) {
        // The search window is 20% either side of the hint: 1.5 arcsec a pixel searches from 1.2
        // to 1.8.
        args << QStringLiteral("--scale-units") << QStringLiteral("arcsecperpix") << QStringLiteral("--scale-low")
             << QString::number(hints.scaleArcsecPerPixel * 0.8, 'g', 8) << QStringLiteral("--scale-high")
             << QString::number(hints.scaleArcsecPerPixel * 1.2, 'g', 8);
    }
    if (hints.centre) {
        args << QStringLiteral("--ra") << QString::number(hints.centre->raDeg, 'f', 6) << QStringLiteral("--dec")
             << QString::number(hints.centre->decDeg, 'f', 6) << QStringLiteral("--radius")
             << QString::number(std::clamp(hints.radiusDeg, 0.1, 180.0), 'g', 6);
    }
    // Star detection on a large picture costs more than it gains.
    const int side = std::max(solvedSize.width(), solvedSize.height());
    // Sides up to 1,500 are not downsampled, sides up to 3,000 are downsampled by 2, and longer
    // ones by 4.
    if (side > 1500)
        args << QStringLiteral("--downsample") << QString::number(side > 3000 ? 4 : 2);
    // The input is our own file with an absolute path: never an option.
    args << QStringLiteral("--") << fitsPath;
    return args;
}

QByteArray configText(const QString &indexFolder)
{
    return "autoindex\nadd_path " + QFile::encodeName(indexFolder) + '\n';
}

QString stageOfLine(const QByteArray &line)
{
    if (line.contains("simplexy") || line.contains("Extracting sources") || line.contains("image2xy"))
        return QStringLiteral("Finding stars...");
    if (line.contains("Solving...") || line.contains("Reading input file"))
        return QStringLiteral("Matching stars with the index...");
    if (line.contains("solved with index") || line.contains("log-odds ratio"))
        return QStringLiteral("Checking the match...");
    return {};
}

QByteArray readWcsCards(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("the solver wrote no solution");
        return {};
    }
    // The size is checked before reading and again on what was read, which is capped at one byte
    // past the limit, so a file that grows in between is still refused.
    if (file.size() > MaxWcsBytes) {
        *problem = QStringLiteral("the solver's solution is too large");
        return {};
    }
    const QByteArray bytes = file.read(MaxWcsBytes + 1);
    if (bytes.size() > MaxWcsBytes) {
        *problem = QStringLiteral("the solver's solution is too large");
        return {};
    }
    for (qsizetype at = 0; at + CardSize <= bytes.size(); at += CardSize) {
        if (bytes.mid(at, CardSize).trimmed() == "END")
            return bytes.left(at);
    }
    *problem = QStringLiteral("the solver's solution is no FITS header");
    return {};
}

QByteArray fullSizeCards(const QByteArray &cards, int factor)
{
    if (factor <= 1)
        return cards;
    QByteArray out;
    for (qsizetype at = 0; at + CardSize <= cards.size(); at += CardSize) {
        QByteArray c = cards.mid(at, CardSize);
        const QByteArray keyword = c.left(8).trimmed();
        const bool isValue = c.mid(8, 2) == "= ";
        // The value is what stands after column 10 and before any '/'; a card whose value does not
        // parse as a number is copied as it is.
        const QByteArray value = c.mid(10).split('/').value(0).trimmed();
        bool ok = false;
        const double v = value.toDouble(&ok);
        // Distortion terms belong to the shrunk picture's pixels: left out.
        const bool sip = keyword.startsWith("A_") || keyword.startsWith("B_") || keyword.startsWith("AP_")
                         || keyword.startsWith("BP_");
        if (sip)
            continue;
        // Five characters are replaced by five, so the card keeps its 80 bytes and the projection
        // loses the distortion suffix whose terms were dropped.
        if (isValue && (keyword == "CTYPE1" || keyword == "CTYPE2"))
            c.replace("-SIP'", "'    ");
        // Only numeric value cards change: the reference pixel moves, scale terms divide by the
        // factor since each full pixel covers a factor's share of the sky, and IMAGEW and IMAGEH
        // multiply.
        if (isValue && ok) {
            // FITS pixel centres are whole numbers with edges at halves: with factor 2, shrunk
            // pixel 100 covers full pixels 199 and 200, so CRPIX 100 becomes (100 - 0.5) x 2 + 0.5
            // = 199.5.
            if (keyword == "CRPIX1" || keyword == "CRPIX2")
                c = card(keyword, number((v - 0.5) * factor + 0.5));
            else if (keyword.startsWith("CD1_") || keyword.startsWith("CD2_") || keyword.startsWith("CDELT"))
                c = card(keyword, number(v / factor));
            else if (keyword == "IMAGEW" || keyword == "IMAGEH")
                c = card(keyword, QByteArray::number(qint64(v) * factor));
        }
        out += c;
    }
    return out;
}

QByteArray linearCards(const QByteArray &cards)
{
    QByteArray out;
    for (qsizetype at = 0; at + CardSize <= cards.size(); at += CardSize) {
        QByteArray c = cards.mid(at, CardSize);
        const QByteArray keyword = c.left(8).trimmed();
        if (keyword.startsWith("A_") || keyword.startsWith("B_") || keyword.startsWith("AP_") || keyword.startsWith("BP_"))
            continue;
        if (c.mid(8, 2) == "= " && (keyword == "CTYPE1" || keyword == "CTYPE2"))
            c.replace("-SIP'", "'    ");
        out += c;
    }
    return out;
}

QByteArray headerFile(const QByteArray &cards)
{
    // A partial card is cut off before END is added, and the header is then filled with spaces to
    // a whole block.
    return padded(cards.left(cards.size() / CardSize * CardSize) + QByteArray("END").leftJustified(CardSize, ' '), ' ');
}

double upPositionAngleDeg(const PictureWcs &wcs)
{
    const double north = wcs.northAngleDeg();
    // The sign follows the picture's handedness. fmod keeps the sign, so -30 stays -30 here and
    // becomes 330 below.
    double angle = std::fmod(wcs.eastIsCounterClockwise() ? -north : north, 360.0);
    if (angle < 0)
        angle += 360;
    // A tiny negative angle plus 360 can round to 360 itself, which is reported as 0.
    return angle >= 360 ? 0 : angle;
}

} // namespace solvefield
