/*
 * Reads the image window's start-up files on a worker thread while the window is built. Each of
 * the three results goes through its own promise and future, which are filled in order. Each take
 * method waits for its result and can be called once, rethrowing whatever the reading threw. The
 * destructor waits for the worker, because the worker's task refers to this object.
 */
#include "startupfiles.h"

#include "picturefile.h"

#include <QDir>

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

} // namespace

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
                // Errors from the object catalogues are kept beside the tables, so
                // takeObjectTables hands over what was read before it rethrows.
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
        // Without a thread, construction blocks until all three files are read.
        readAll(); // no thread to be had: read them here and now
    }
}

ImageWindowStartupFiles::~ImageWindowStartupFiles()
{
    if (m_worker.valid())
        m_worker.wait();
}

QImage ImageWindowStartupFiles::takePlaceholder()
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

QImage ImageWindowStartupFiles::readPlaceholder(const QString &folder)
{
    return readPictureFile(QDir(folder).filePath(QStringLiteral("fov.jpg")));
}
