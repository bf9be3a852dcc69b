#include "fitsfile.h"

#include "filekind.h"
#include "fitslibrary.h"
#include "korvaneerror.h"
#include "picturelimits.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <array>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void fail(const QString &reason)
{
    throw KorvaneError(reason);
}

// cfitsio, loaded by the first file opened; where it cannot be, opening
// fails with the reason.
const FitsLibrary &cfitsio()
{
    QString problem;
    const FitsLibrary *library = fitsLibrary(problem);
    if (!library)
        fail(QStringLiteral("the FITS library cannot be loaded (%1)").arg(problem));
    return *library;
}

} // namespace

struct FitsImageFile::Handle
{
    fitsfile *file = nullptr;
    // cfitsio keeps the addresses of a memory file's pointer and size.
    QByteArray memory;
    void *memoryPointer = nullptr;
    size_t memorySize = 0;

    ~Handle()
    {
        if (file) {
            int status = 0;
            cfitsio().close_file(file, &status);
        }
    }
};

namespace {

// cfitsio's status as the reason the user reads. Its message stack is
// cleared so that the next file starts with none.
QString fitsReason(int status)
{
    cfitsio().clear_errmsg();
    switch (status) {
    case FILE_NOT_OPENED:
        return QStringLiteral("the file cannot be opened");
    case END_OF_FILE:
        return QStringLiteral("the file ends before its data does");
    case READ_ERROR:
        // A file cut short after it was opened (or unreadable on its disk).
        return QStringLiteral("the file cannot be read to the end of its pixels: it was cut short or its disk "
                              "fails");
    case NO_SIMPLE:
    case BAD_SIMPLE:
    case UNKNOWN_REC:
        return QStringLiteral("this is not a FITS file");
    case NO_END:
        return QStringLiteral("the FITS header has no END card");
    case BAD_BITPIX:
        return QStringLiteral("the header's BITPIX names no FITS pixel type");
    case BAD_NAXIS:
    case BAD_NAXES:
    case NO_NAXES:
        return QStringLiteral("the header's NAXIS values are not valid");
    case MEMORY_ALLOCATION:
        return QStringLiteral("there is not enough memory to read it");
    default:
        break;
    }
    char text[FLEN_STATUS] = {};
    cfitsio().get_errstatus(status, text);
    return QStringLiteral("the FITS library reports \"%1\" (%2)").arg(QString::fromLatin1(text).trimmed()).arg(status);
}

void check(int status)
{
    if (status != 0)
        fail(fitsReason(status));
}

QString number(qint64 value)
{
    return QString::number(value);
}

// A file cfitsio would not open: when it is not FITS at all and its first
// bytes say what it is instead, the reason says so too.
[[noreturn]] void failNotFits(int status, filekind::Kind kind)
{
    QString reason = fitsReason(status);
    if ((status == NO_SIMPLE || status == BAD_SIMPLE || status == UNKNOWN_REC) && kind != filekind::Kind::Fits
        && kind != filekind::Kind::Unknown && kind != filekind::Kind::Empty)
        reason += QStringLiteral(": it holds %1").arg(filekind::describe(kind));
    fail(reason);
}

// cfitsio uncompresses a gzip-compressed file into memory whole, sized by
// what it finds: the uncompressed length is counted first, without keeping
// it, so that a small file cannot make it allocate without bound. The data
// must also be FITS.
void checkGzipFits(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        fail(QStringLiteral("there is not enough memory to read it"));
    std::vector<unsigned char> in(1 << 16), out(1 << 16);
    QByteArray head;
    qint64 total = 0;
    bool memberEnded = false; // the last member read so far is whole
    bool damaged = false;
    bool trailer = false;     // bytes after the last member that are none (padding)
    while (!damaged && !trailer && total <= picturelimits::MaxUncompressedFitsBytes) {
        const qint64 got = file.read(reinterpret_cast<char *>(in.data()), qint64(in.size()));
        if (got <= 0)
            break;
        stream.next_in = in.data();
        stream.avail_in = uInt(got);
        while (stream.avail_in > 0 && !damaged && !trailer && total <= picturelimits::MaxUncompressedFitsBytes) {
            // Another member may follow one that ended: cfitsio reads them all.
            const bool newMember = memberEnded;
            if (memberEnded) {
                inflateReset(&stream);
                memberEnded = false;
            }
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            const qint64 produced = qint64(out.size()) - stream.avail_out;
            if (head.size() < 80)
                head.append(reinterpret_cast<const char *>(out.data()), qsizetype(std::min<qint64>(produced, 80)));
            total += produced;
            if (result == Z_STREAM_END)
                memberEnded = true;
            else if (result != Z_OK && newMember && produced == 0) {
                trailer = true;
                memberEnded = true;
            } else if (result != Z_OK)
                damaged = true;
        }
    }
    inflateEnd(&stream);
    if (total > picturelimits::MaxUncompressedFitsBytes)
        fail(QStringLiteral("it is compressed by gzip and holds more than Korvane uncompresses (%1 MB)")
                 .arg(picturelimits::MaxUncompressedFitsBytes / (1024 * 1024)));
    if (damaged || !memberEnded)
        fail(QStringLiteral("it is compressed by gzip and its compressed data are damaged or cut short"));
    if (const filekind::Kind inside = filekind::ofBytes(head); inside != filekind::Kind::Fits) {
        const QString what = filekind::describe(inside);
        fail(QStringLiteral("this is not a FITS file: it holds gzip-compressed data%1")
                 .arg(what.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(what)));
    }
}

} // namespace

FitsImageFile::FitsImageFile(std::unique_ptr<Handle> handle)
    : m_handle(std::move(handle))
{
}

FitsImageFile::FitsImageFile(FitsImageFile &&) noexcept = default;
FitsImageFile &FitsImageFile::operator=(FitsImageFile &&) noexcept = default;
FitsImageFile::~FitsImageFile() = default;

FitsImageFile FitsImageFile::openFile(const QString &path)
{
    const QFileInfo info(path);
    if (const QString other = filekind::notARegularFile(path); !other.isEmpty())
        fail(QStringLiteral("it is %1, not a FITS file").arg(other));
    if (!info.isFile())
        fail(QStringLiteral("the file does not exist"));
    if (info.size() == 0)
        fail(QStringLiteral("the file is empty"));
    // cfitsio reads a FITS file as it is or compressed by gzip, whatever
    // its name; other kinds are named when they are refused.
    const filekind::Kind kind = filekind::ofBytes(filekind::headOf(path));
    if (kind == filekind::Kind::Gzip)
        checkGzipFits(path);
    else if (kind == filekind::Kind::UnixCompress || kind == filekind::Kind::Bzip2 || kind == filekind::Kind::Zip)
        fail(QStringLiteral("it holds %1; Korvane reads FITS files as they are, tile-compressed (fpack) or "
                            "compressed by gzip")
                 .arg(filekind::describe(kind)));
    auto handle = std::make_unique<Handle>();
    int status = 0;
    cfitsio().open_diskfile(&handle->file, QFile::encodeName(path).constData(), READONLY, &status);
    if (status != 0) {
        handle->file = nullptr;
        failNotFits(status, kind);
    }
    FitsImageFile image(std::move(handle));
    // The FITS stream's own length: a gzip-compressed file's once cfitsio
    // has uncompressed it.
    image.selectImage(image.m_handle->file->Fptr->logfilesize);
    return image;
}

FitsImageFile FitsImageFile::openMemory(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        fail(QStringLiteral("the file is empty"));
    auto handle = std::make_unique<Handle>();
    // cfitsio's memory driver copies whole 2880-byte blocks, also the last
    // one past the end of a buffer that is not a whole number of blocks: the
    // copy is padded with zeros (the length checks use the real length).
    handle->memory = bytes;
    handle->memory.append(QByteArray((2880 - bytes.size() % 2880) % 2880, '\0'));
    handle->memoryPointer = const_cast<char *>(handle->memory.constData());
    handle->memorySize = size_t(handle->memory.size());
    int status = 0;
    cfitsio().open_memfile(&handle->file, "memory", READONLY, &handle->memoryPointer, &handle->memorySize, 0, nullptr,
                      &status);
    if (status != 0) {
        handle->file = nullptr;
        failNotFits(status, filekind::ofBytes(bytes.left(64)));
    }
    FitsImageFile image(std::move(handle));
    image.selectImage(bytes.size());
    return image;
}

const FitsImageFile::Geometry &FitsImageFile::geometry() const
{
    return m_geometry;
}

void FitsImageFile::selectImage(qint64 fileSize)
{
    fitsfile *file = m_handle->file;
    int status = 0;
    // The primary HDU when it has at least two axes, else the first image
    // extension that has (an empty primary before the picture is common).
    int naxis = 0;
    cfitsio().get_img_dim(file, &naxis, &status);
    check(status);
    if (naxis < 2) {
        int hduType = 0;
        bool found = false;
        for (int hdu = 2; hdu <= picturelimits::MaxHdus && !found; ++hdu) {
            if (cfitsio().movabs_hdu(file, hdu, &hduType, &status) != 0) {
                if (status == END_OF_FILE) {
                    status = 0;
                    cfitsio().clear_errmsg();
                    break;
                }
                check(status);
            }
            if (hduType != IMAGE_HDU)
                continue;
            cfitsio().get_img_dim(file, &naxis, &status);
            check(status);
            found = naxis >= 2;
        }
        if (!found)
            fail(QStringLiteral("the file holds no picture (no image with two axes)"));
    }

    // NAXIS may be up to 999; every axis past the third must be 1.
    std::array<LONGLONG, 999> axes{};
    int bitpix = 0;
    cfitsio().get_img_paramll(file, int(axes.size()), &bitpix, &naxis, axes.data(), &status);
    check(status);
    if (naxis > int(axes.size()))
        fail(QStringLiteral("the header's NAXIS values are not valid"));
    for (int i = 0; i < naxis; ++i) {
        if (axes[i] < 1)
            fail(QStringLiteral("the picture is empty (NAXIS%1 = %2)").arg(i + 1).arg(axes[i]));
    }
    for (int i = 3; i < naxis; ++i) {
        if (axes[i] != 1)
            fail(QStringLiteral("the picture has more than three axes (NAXIS%1 = %2)").arg(i + 1).arg(axes[i]));
    }
    const qint64 planes = naxis >= 3 ? axes[2] : 1;
    if (planes != 1 && planes != 3)
        fail(QStringLiteral("the picture has %1 planes; Korvane shows one (mono) or three (colour)").arg(planes));

    const qint64 width = axes[0];
    const qint64 height = axes[1];
    const qint64 bytesPerPixel = planes == 3 ? 4 : 1;
    if (width > picturelimits::MaxSide || height > picturelimits::MaxSide
        || width * height * bytesPerPixel > picturelimits::MaxDisplayBytes) {
        fail(QStringLiteral("the picture is %1 x %2 pixels, larger than Korvane shows (%3 MB of display, %4 pixels a side)")
                 .arg(number(width), number(height))
                 .arg(picturelimits::MaxDisplayBytes / (1024 * 1024))
                 .arg(picturelimits::MaxSide));
    }

    int compressed = cfitsio().is_compressed_image(file, &status);
    check(status);
    if (compressed) {
        const double tileWidth = numberKeyword("ZTILE1").value_or(double(width));
        const double tileHeight = numberKeyword("ZTILE2").value_or(1);
        if (tileWidth * tileHeight > double(picturelimits::MaxTilePixels))
            fail(QStringLiteral("its compressed tiles are too large (%1 x %2 pixels)")
                     .arg(tileWidth, 0, 'g', 12)
                     .arg(tileHeight, 0, 'g', 12));
    } else {
        // The pixels must all be there: cfitsio would find out only while
        // reading, after the display picture is allocated.
        LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
        cfitsio().get_hduaddrll(file, &headStart, &dataStart, &dataEnd, &status);
        check(status);
        const qint64 dataBytes = width * height * planes * (std::abs(bitpix) / 8);
        if (dataStart + dataBytes > fileSize) {
            fail(QStringLiteral("the file ends before its pixels do: the header declares %1 bytes of pixels, "
                                "the file holds %2")
                     .arg(number(dataBytes), number(std::max<qint64>(0, fileSize - dataStart))));
        }
    }

    m_scaling.zero = numberKeyword("BZERO").value_or(0);
    m_scaling.scale = numberKeyword("BSCALE").value_or(1);
    if (bitpix > 0) {
        if (const auto blank = numberKeyword("BLANK"); blank && std::fabs(*blank) < 9.2e18)
            m_scaling.blank = qint64(*blank);
    }

    m_geometry.width = width;
    m_geometry.height = height;
    m_geometry.planes = int(planes);
    m_geometry.bitpix = bitpix;
    m_geometry.compressed = compressed != 0;
}

namespace {

// A compressed image's header made from its table's cards as the tile
// compression convention maps them (ZBITPIX is the image's BITPIX, ZNAXIS1
// its NAXIS1, ...), the table's own structure left out.
QByteArray imageHeaderFromTable(const QByteArray &table)
{
    static const QRegularExpression tableOnly(QStringLiteral(
        "^(XTENSION|BITPIX|NAXIS\\d*|PCOUNT|GCOUNT|TFIELDS|THEAP|T(TYPE|FORM|UNIT|SCAL|ZERO|NULL|DIM|DISP)\\d+|"
        "ZIMAGE|ZCMPTYPE|ZTILE\\d+|ZNAME\\d+|ZVAL\\d+|ZMASKCMP|ZQUANTIZ|ZDITHER0|CHECKSUM|DATASUM|EXTNAME)$"));
    static const QRegularExpression imageKey(
        QStringLiteral("^Z(SIMPLE|TENSION|BITPIX|NAXIS\\d*|PCOUNT|GCOUNT|EXTEND|BLOCKED|HECKSUM|DATASUM)$"));
    QByteArray image;
    for (qsizetype at = 0; at + 80 <= table.size(); at += 80) {
        QByteArray card = table.mid(at, 80);
        const QString key = QString::fromLatin1(card.left(8)).trimmed();
        if (const auto match = imageKey.match(key); match.hasMatch()) {
            QByteArray name = match.captured(1).toLatin1();
            if (name == "TENSION")
                name = "XTENSION";
            else if (name == "HECKSUM")
                name = "CHECKSUM";
            card.replace(0, 8, name.leftJustified(8, ' '));
        } else if (tableOnly.match(key).hasMatch()) {
            continue;
        }
        image += card;
    }
    return image;
}

} // namespace

QByteArray FitsImageFile::headerCards() const
{
    fitsfile *file = m_handle->file;
    int status = 0;
    char *header = nullptr;
    int cards = 0;
    if (m_geometry.compressed)
        cfitsio().convert_hdr2str(file, 1, nullptr, 0, &header, &cards, &status);
    else
        cfitsio().hdr2str(file, 1, nullptr, 0, &header, &cards, &status);
    // cfitsio calls do nothing once the status shows an error, freeing too.
    int freeStatus = 0;
    if (status != 0 && m_geometry.compressed) {
        // cfitsio's conversion fails on some valid files (BSCALE and BZERO
        // before ZIMAGE, as astropy writes them): the table's own cards
        // serve, mapped here.
        if (header)
            cfitsio().free_memory(header, &freeStatus);
        header = nullptr;
        cards = 0;
        status = 0;
        cfitsio().clear_errmsg();
        cfitsio().hdr2str(file, 1, nullptr, 0, &header, &cards, &status);
        if (status == 0) {
            const QByteArray table(header, qsizetype(cards) * 80);
            cfitsio().free_memory(header, &freeStatus);
            return imageHeaderFromTable(table);
        }
    }
    if (status != 0) {
        if (header)
            cfitsio().free_memory(header, &freeStatus);
        check(status);
    }
    QByteArray text(header, qsizetype(cards) * 80);
    cfitsio().free_memory(header, &freeStatus);
    return text;
}

std::optional<QString> FitsImageFile::textKeyword(const char *name) const
{
    char value[FLEN_VALUE] = {};
    int status = 0;
    cfitsio().read_key(m_handle->file, TSTRING, name, value, nullptr, &status);
    if (status != 0) {
        cfitsio().clear_errmsg();
        return std::nullopt;
    }
    return QString::fromLatin1(value);
}

std::optional<double> FitsImageFile::numberKeyword(const char *name) const
{
    double value = 0;
    int status = 0;
    cfitsio().read_key(m_handle->file, TDOUBLE, name, &value, nullptr, &status);
    if (status != 0 || !std::isfinite(value)) {
        cfitsio().clear_errmsg();
        return std::nullopt;
    }
    return value;
}

bool FitsImageFile::hasSmallIntegers() const
{
    return !m_geometry.compressed && (m_geometry.bitpix == BYTE_IMG || m_geometry.bitpix == SHORT_IMG)
        && m_scaling.scale != 0;
}

void FitsImageFile::readStoredRows(int plane, qint64 firstRow, qint64 rows, qint16 *into) const
{
    std::array<LONGLONG, 999> first;
    first.fill(1);
    first[1] = firstRow;
    first[2] = plane;
    int anyBlank = 0;
    int status = 0;
    cfitsio().set_bscale(m_handle->file, 1.0, 0.0, &status);
    cfitsio().read_pixll(m_handle->file, TSHORT, first.data(), rows * m_geometry.width, nullptr, into, &anyBlank, &status);
    int restoreStatus = 0;
    cfitsio().set_bscale(m_handle->file, m_scaling.scale, m_scaling.zero, &restoreStatus);
    check(status);
    check(restoreStatus);
}

void FitsImageFile::readRows(int plane, qint64 firstRow, qint64 rows, float *into) const
{
    // One entry per axis the header declares; axes past the third are 1.
    std::array<LONGLONG, 999> first;
    first.fill(1);
    first[1] = firstRow;
    first[2] = plane;
    float blank = std::numeric_limits<float>::quiet_NaN();
    int anyBlank = 0;
    int status = 0;
    cfitsio().read_pixll(m_handle->file, TFLOAT, first.data(), rows * m_geometry.width, &blank, into, &anyBlank, &status);
    // Values beyond a float's range arrive as infinities, which the display
    // shows as black or white.
    if (status == NUM_OVERFLOW) {
        status = 0;
        cfitsio().clear_errmsg();
    }
    check(status);
}
