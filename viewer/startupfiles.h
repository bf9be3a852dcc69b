#pragma once

#include "imagecatalogue.h"
#include "objectcatalogue.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <future>
#include <memory>

// The three files the image window reads when it is created: the placeholder
// picture, the picture catalogue (with the digest of every picture) and the
// object catalogues. They are read one after the other on a worker thread
// started early in the program's start-up, so the reading overlaps with the
// building of the windows; the window then takes each result in its own
// start-up order. Taking a result that failed throws the error the reading
// raised, so the window reports the same error at the same step as if it had
// read the file itself.
class ImageWindowStartupFiles
{
public:
    // Starts reading <folder>/fov.jpg, images.lst and the object catalogues.
    explicit ImageWindowStartupFiles(const QString &folder);
    ~ImageWindowStartupFiles(); // waits for the worker

    ImageWindowStartupFiles(const ImageWindowStartupFiles &) = delete;
    ImageWindowStartupFiles &operator=(const ImageWindowStartupFiles &) = delete;

    // Each may be taken once; they wait for the worker as far as needed.
    QImage takePlaceholder();
    QVector<imgdata> takeImageCatalogue();
    // Fills `tables` with what was read, also when the reading stopped at a
    // short or missing ngc.lst (the Messier table is kept then), and throws
    // that error afterwards.
    void takeObjectTables(ObjectTables &tables);

    // The placeholder as the picture control keeps it: decoded and already in
    // the control's pixel format.
    static QImage readPlaceholder(const QString &folder);

private:
    std::promise<QImage> m_placeholder;
    std::promise<QVector<imgdata>> m_catalogue;
    struct ObjectsRead
    {
        ObjectTables tables;
        std::exception_ptr error;
    };
    std::promise<ObjectsRead> m_objects;
    std::future<QImage> m_placeholderResult;
    std::future<QVector<imgdata>> m_catalogueResult;
    std::future<ObjectsRead> m_objectsResult;
    std::future<void> m_worker;
};
