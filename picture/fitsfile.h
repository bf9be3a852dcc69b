#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// One image of a FITS file, opened through cfitsio: the primary HDU when it
// holds a picture, otherwise the first image extension (tile-compressed
// images included, as in ".fz" files). Opening checks what the header
// declares before any pixel is read: two axes, one or three planes, a size
// within picturelimits, and, for uncompressed data, a file long enough to
// hold every pixel. Failures raise KorvaneError with the reason alone; the
// caller names the file.
class FitsImageFile
{
public:
    struct Geometry
    {
        qint64 width = 0;   // NAXIS1
        qint64 height = 0;  // NAXIS2
        int planes = 1;     // NAXIS3: 1 (mono) or 3 (colour, red first)
        int bitpix = 0;     // as stored, before BZERO/BSCALE
        bool compressed = false;
    };

    // The path is taken as it is: no cfitsio extended file-name syntax
    // ("file.fits[1]", "-", "http://..."), since it comes from a file dialog.
    static FitsImageFile openFile(const QString &path);
    // A FITS file held in memory (a download, fuzzing); the bytes are copied.
    static FitsImageFile openMemory(const QByteArray &bytes);

    FitsImageFile(FitsImageFile &&) noexcept;
    FitsImageFile &operator=(FitsImageFile &&) noexcept;
    ~FitsImageFile();

    const Geometry &geometry() const;

    // The image's header as 80-character cards without comments, as wcslib
    // reads it (a compressed image's header as the uncompressed image's).
    QByteArray headerCards() const;

    // A keyword's value; nothing when it is missing or of another type.
    std::optional<QString> textKeyword(const char *name) const;
    std::optional<double> numberKeyword(const char *name) const;

    // `rows` whole FITS rows from `firstRow` (1-based, counted upwards) of
    // `plane` (1-based) as physical values: BZERO and BSCALE applied, BLANK
    // pixels as NaN, values beyond a float's range as infinities. `into`
    // holds rows x width floats.
    void readRows(int plane, qint64 firstRow, qint64 rows, float *into) const;

    // What turns stored values into physical ones: physical = zero + scale x
    // stored, and the stored value of blank pixels (BZERO, BSCALE, BLANK).
    struct Scaling
    {
        double zero = 0;
        double scale = 1;
        std::optional<qint64> blank;
    };
    const Scaling &scaling() const { return m_scaling; }

    // True for uncompressed 8- and 16-bit images, whose stored values
    // readStoredRows gives.
    bool hasSmallIntegers() const;
    // The stored values of such an image, as readRows but before BZERO,
    // BSCALE and BLANK: a stretch through a table of every stored value
    // costs a lookup a pixel instead of a conversion and a division.
    void readStoredRows(int plane, qint64 firstRow, qint64 rows, qint16 *into) const;

private:
    struct Handle;
    explicit FitsImageFile(std::unique_ptr<Handle> handle);
    void selectImage(qint64 fileSize);

    std::unique_ptr<Handle> m_handle;
    Geometry m_geometry;
    Scaling m_scaling;
};
