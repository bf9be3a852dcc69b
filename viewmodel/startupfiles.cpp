#include "startupfiles.h"

#include "korvaneerror.h"
#include "picturefile.h"
#include "savefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <system_error>

namespace {

// Runs `read` and hands its result, or what it threw, to `promise`.
template<typename T, typename Read>
void fulfil(std::promise<T> &promise, Read read)
{
    try {
        promise.set_value(read());
    } catch (...) {
        promise.set_exception(std::current_exception());
    }
}

constexpr char PlaceholderName[] = "fov.jpg";
constexpr char PlaceholderIndexName[] = "fov.idx";
constexpr char PlaceholderIndexHeader[] = "korvane placeholder index 1";
// A placeholder is held as bytes until shown only up to this size; a larger
// one is decoded at start, as any placeholder used to be.
constexpr qint64 MaxHeldPlaceholderBytes = 4 * 1024 * 1024;
constexpr qint64 MaxPlaceholderIndexBytes = 256;

QByteArray md5Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}

// The digest of the placeholder bytes that last decoded whole, or nothing
// when the index is missing, too long or not the program's.
QByteArray provenPlaceholderDigest(const QString &indexPath)
{
    QFile index(indexPath);
    if (!index.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = index.read(MaxPlaceholderIndexBytes + 1).split('\n');
    if (lines.size() != 3 || lines[0] != PlaceholderIndexHeader || lines[1].size() != 32 || !lines[2].isEmpty())
        return {};
    return lines[1];
}

} // namespace

StartupPlaceholder StartupPlaceholder::decoded(QImage picture)
{
    StartupPlaceholder placeholder;
    placeholder.m_picture = std::move(picture);
    return placeholder;
}

StartupPlaceholder StartupPlaceholder::provenBytes(const QString &path, QByteArray bytes)
{
    StartupPlaceholder placeholder;
    placeholder.m_path = path;
    placeholder.m_bytes = std::move(bytes);
    return placeholder;
}

QImage StartupPlaceholder::picture() const
{
    if (isDecoded())
        return m_picture;
    try {
        return decodePictureBytes(m_path, m_bytes);
    } catch (const KorvaneError &) {
        return {};
    }
}

ImageWindowStartupFiles::ImageWindowStartupFiles(const QString &folder)
    : m_placeholderResult(m_placeholder.get_future())
    , m_catalogueResult(m_catalogue.get_future())
    , m_objectsResult(m_objects.get_future())
{
    auto readAll = [this, folder] {
        fulfil(m_placeholder, [&] { return readPlaceholder(folder); });
        fulfil(m_catalogue, [&] { return readImageCatalogue(folder); });
        fulfil(m_objects, [&] {
            ObjectsRead read;
            try {
                LoadObjectCatalogues(folder, read.tables);
            } catch (...) {
                read.error = std::current_exception();
            }
            return read;
        });
    };
    try {
        m_worker = std::async(std::launch::async, readAll);
    } catch (const std::system_error &) {
        readAll(); // no thread to be had: read them here and now
    }
}

ImageWindowStartupFiles::~ImageWindowStartupFiles()
{
    if (m_worker.valid())
        m_worker.wait();
}

StartupPlaceholder ImageWindowStartupFiles::takePlaceholder()
{
    return m_placeholderResult.get();
}

QVector<imgdata> ImageWindowStartupFiles::takeImageCatalogue()
{
    return m_catalogueResult.get();
}

void ImageWindowStartupFiles::takeObjectTables(ObjectTables &tables)
{
    ObjectsRead read = m_objectsResult.get();
    tables = std::move(read.tables);
    if (read.error)
        std::rethrow_exception(read.error);
}

StartupPlaceholder ImageWindowStartupFiles::readPlaceholder(const QString &folder)
{
    // Decoding the 900 x 900 placeholder (and loading the JPEG decoder) is
    // most of the image window's start-up work, for a picture that is only
    // seen once the window is opened, if ever.
    const QString path = QDir(folder).filePath(QLatin1String(PlaceholderName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxHeldPlaceholderBytes)
        return StartupPlaceholder::decoded(readPictureFile(path)); // and its errors, as ever
    // Read by its size (reading by the cap would reserve the whole cap); one
    // that changed size meanwhile is read and decoded the usual way.
    QByteArray bytes = file.read(file.size() + 1);
    if (bytes.size() != file.size() || bytes.size() > MaxHeldPlaceholderBytes)
        return StartupPlaceholder::decoded(readPictureFile(path));
    const QString indexPath = QDir(folder).filePath(QLatin1String(PlaceholderIndexName));
    const QByteArray digest = md5Hex(bytes);
    if (digest == provenPlaceholderDigest(indexPath))
        return StartupPlaceholder::provenBytes(path, std::move(bytes));
    QImage picture = decodePictureBytes(path, bytes);
    try {
        writeFileAtomically(indexPath, QByteArray(PlaceholderIndexHeader) + '\n' + digest + '\n');
    } catch (const KorvaneError &) {
        // Not remembered: decoded again at the next start.
    }
    return StartupPlaceholder::decoded(std::move(picture));
}
