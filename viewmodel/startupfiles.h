#pragma once

#include "imagecatalogue.h"
#include "objectcatalogue.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <future>
#include <memory>

// The placeholder picture as the start-up took it: decoded, or, when these
// very bytes decoded whole at an earlier start (their MD5 is remembered in
// "fov.idx" beside the picture), the bytes, decoded when the window first
// shows them. A placeholder that is new or changed is decoded at start, so
// a damaged one is reported at the same step as ever.
class StartupPlaceholder
{
public:
    StartupPlaceholder() = default;
    static StartupPlaceholder decoded(QImage picture);
    static StartupPlaceholder provenBytes(const QString &path, QByteArray bytes);

    bool isDecoded() const { return m_bytes.isEmpty(); }
    // The picture; proven bytes are decoded now (a null picture should
    // they fail after all).
    QImage picture() const;

private:
    QImage m_picture;
    QString m_path;
    QByteArray m_bytes;
};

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
    StartupPlaceholder takePlaceholder();
    QVector<imgdata> takeImageCatalogue();
    // Fills `tables` with what was read, also when the reading stopped at a
    // short or missing ngc.lst (the Messier table is kept then), and throws
    // that error afterwards.
    void takeObjectTables(ObjectTables &tables);

    // The placeholder <folder>/fov.jpg: decoded, unless its bytes are those
    // "fov.idx" remembers; a placeholder decoded here is remembered there
    // (when the folder can be written).
    static StartupPlaceholder readPlaceholder(const QString &folder);

private:
    std::promise<StartupPlaceholder> m_placeholder;
    std::promise<QVector<imgdata>> m_catalogue;
    struct ObjectsRead
    {
        ObjectTables tables;
        std::exception_ptr error;
    };
    std::promise<ObjectsRead> m_objects;
    std::future<StartupPlaceholder> m_placeholderResult;
    std::future<QVector<imgdata>> m_catalogueResult;
    std::future<ObjectsRead> m_objectsResult;
    std::future<void> m_worker;
};
