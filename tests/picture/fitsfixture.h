#pragma once

// FITS files made by the tests themselves: through cfitsio for well-formed
// ones, by hand for headers cfitsio would refuse to write.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <fitsio.h>

#include <vector>

namespace fitsfixture {

struct Image
{
    int bitpix = 16;
    std::vector<long> axes{4, 3};
    std::vector<double> raw;  // stored values in FITS order (row 1 first), before BZERO/BSCALE
    QStringList cards;        // extra header cards, e.g. "BZERO   = 32768"
};

enum class Placement { Primary, AfterEmptyPrimary, TileCompressed };

inline void require(int status, const char *what)
{
    if (status != 0) {
        char text[FLEN_STATUS] = {};
        fits_get_errstatus(status, text);
        QFAIL(qPrintable(QStringLiteral("%1: cfitsio %2 %3").arg(what).arg(status).arg(text)));
    }
}

// Writes `image` to `path` (replaced if present). The stored values go in
// as given: scaling is switched off while they are written, so BZERO and
// BSCALE among the cards describe them without changing them.
inline void write(const QString &path, const Image &image, Placement placement = Placement::Primary)
{
    QFile::remove(path);
    fitsfile *file = nullptr;
    int status = 0;
    fits_create_diskfile(&file, QFile::encodeName(path).constData(), &status);
    require(status, "create");
    if (placement == Placement::AfterEmptyPrimary) {
        fits_create_img(file, 8, 0, nullptr, &status);
        require(status, "empty primary");
    }
    if (placement == Placement::TileCompressed) {
        fits_set_compression_type(file, RICE_1, &status);
        require(status, "compression");
    }
    std::vector<long> axes = image.axes;
    fits_create_img(file, image.bitpix, int(axes.size()), axes.data(), &status);
    require(status, "image");
    for (const QString &card : image.cards) {
        QByteArray text = card.toLatin1();
        fits_write_record(file, text.data(), &status);
        require(status, "card");
    }
    if (image.cards.filter(QRegularExpression("^(BZERO|BSCALE) ")).size() > 0) {
        fits_set_bscale(file, 1.0, 0.0, &status);
        require(status, "scaling off");
    }
    if (!image.raw.empty()) {
        const auto count = LONGLONG(image.raw.size());
        if (placement == Placement::TileCompressed) {
            // Compressed images take their own type only (16-bit here).
            QCOMPARE(image.bitpix, 16);
            std::vector<short> values(image.raw.begin(), image.raw.end());
            fits_write_img(file, TSHORT, 1, count, values.data(), &status);
        } else {
            std::vector<double> values = image.raw;
            fits_write_img(file, TDOUBLE, 1, count, values.data(), &status);
        }
        require(status, "pixels");
    }
    fits_close_file(file, &status);
    require(status, "close");
}

// The bytes of `image` as a FITS file, as a server would send it.
inline QByteArray bytesOf(const Image &image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.fits"));
    write(path, image);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A survey's FITS reply: 180 x 180 32-bit floats at 20"/px, a TAN
// projection about (ra, dec) as the services write it, turned 5 degrees so
// that its mapping can be told from the gnomonic one about the centre.
inline QByteArray surveyFits(double ra, double dec)
{
    Image image;
    image.bitpix = -32;
    image.axes = {180, 180};
    for (int i = 0; i < 180 * 180; ++i)
        image.raw.push_back(100 + i % 180 + (i % 97 == 0 ? 5000 : 0));
    image.cards = {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", QStringLiteral("CRVAL1  = %1").arg(ra),
                   QStringLiteral("CRVAL2  = %1").arg(dec), "CRPIX1  = 90.5", "CRPIX2  = 90.5",
                   "CD1_1   = -0.0055344", "CD1_2   = 0.0004842", "CD2_1   = 0.0004842", "CD2_2   = 0.0055344"};
    return bytesOf(image);
}

// A FITS file put together by hand: the cards, END, blanks to the 2880-byte
// block, then `dataBytes` zero bytes (not padded).
inline QByteArray handMade(const QStringList &cards, qsizetype dataBytes)
{
    QByteArray header;
    for (const QString &card : cards)
        header += card.toLatin1().leftJustified(80, ' ', true);
    header += QByteArray("END").leftJustified(80, ' ');
    header += QByteArray((2880 - header.size() % 2880) % 2880, ' ');
    return header + QByteArray(dataBytes, '\0');
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A north-up, east-left TAN header around (ra, dec) at `degreesPerPixel`,
// its reference pixel at the picture's centre.
inline QStringList tanCards(double ra, double dec, double degreesPerPixel, long width, long height)
{
    return {QStringLiteral("CTYPE1  = 'RA---TAN'"),
            QStringLiteral("CTYPE2  = 'DEC--TAN'"),
            QStringLiteral("CRVAL1  = %1").arg(ra, 0, 'g', 17),
            QStringLiteral("CRVAL2  = %1").arg(dec, 0, 'g', 17),
            QStringLiteral("CRPIX1  = %1").arg((width + 1) / 2.0, 0, 'g', 17),
            QStringLiteral("CRPIX2  = %1").arg((height + 1) / 2.0, 0, 'g', 17),
            QStringLiteral("CD1_1   = %1").arg(-degreesPerPixel, 0, 'g', 17),
            QStringLiteral("CD1_2   = 0.0"),
            QStringLiteral("CD2_1   = 0.0"),
            QStringLiteral("CD2_2   = %1").arg(degreesPerPixel, 0, 'g', 17)};
}

} // namespace fitsfixture
