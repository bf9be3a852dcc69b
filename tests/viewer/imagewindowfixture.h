/*
 * Helpers and a fixture for image-window tests. Free functions build JPEG bytes, upper-case MD5
 * digests, picture-catalogue entries and object records. ImageWindowFixture sets an English (US)
 * default locale, makes a temporary directory current and writes files there by relative name.
 * Tests then call open, which builds the window TForm2 and its SourcePages. The destructor removes
 * both before the earlier directory becomes current again.
 */
#pragma once

// A working directory with a placeholder picture, a small picture catalogue
// and both object catalogues, and the image window opened on it.

#include "cameraoptics.h"
#include "imagecatalogue.h"
#include "objectcatalogue.h"
#include "scripteddialogs.h"
#include "sourcepages.h"
#include "imagewindow.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Fills the picture with the colour and paints its top-left quarter white, so the image is not
// uniform; at 1800 x 1800 the white block is 900 x 900. Returns the picture as JPEG bytes.
inline QByteArray jpegOf(int width, int height, QColor colour = Qt::darkBlue)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QPainter(&picture).fillRect(0, 0, width / 2, height / 2, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

inline QString md5Upper(const QByteArray &bytes)
{
    // 32 upper-case hex characters, the form stored in the entries that writeAll makes.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Apart from the arguments, every text field gets fixed text, and the author text is built from
// ogg.
inline imgdata makeEntry(const QString &nomefile, const QString &ogg, double secpix, const QString &md5)
{
    imgdata d;
    d.nomefile = nomefile;
    d.ogg = ogg;
    d.author = QStringLiteral("Author of ") + ogg;
    d.cam = QStringLiteral("Camera");
    d.obi = QStringLiteral("Optics");
    d.mont = QStringLiteral("Mount");
    d.esp = QStringLiteral("10x300s");
    d.Elabo = QStringLiteral("PixInsight");
    d.tag1 = QStringLiteral("Galaxies");
    d.altro = QStringLiteral("Credits");
    d.secpix = secpix;
    d.md5 = md5;
    return d;
}

// Line two and the bracket text are the same for every record.
inline ObjectRecord objectEntry(qint32 number, const QString &designation, double ra, double dec,
                                const QString &lineOne)
{
    ObjectRecord r;
    r.Number = number;
    r.Designation = designation;
    r.LineOneText = lineOne;
    r.LineTwoText = QStringLiteral("Andromeda");
    r.BracketText = QStringLiteral("mag 3.4");
    r.RaHours = ra;
    r.DecDeg = dec;
    return r;
}

struct ImageWindowFixture
{
    QTemporaryDir dir;
    QString previousDir = QDir::currentPath();
    ScriptedDialogs scripted;
    // pages is built on *window, so the window must outlive it.
    std::unique_ptr<TForm2> window;
    std::unique_ptr<SourcePages> pages;
    // The field of view the main window hands over when the window is made.
    CameraOpticsData optics{30, 20};

    ImageWindowFixture()
    {
        // A fixed default locale makes number formatting independent of the machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // previousDir was set before this body runs, so it holds the directory in force before the
        // fixture.
        QDir::setCurrent(dir.path());
    }
    ~ImageWindowFixture()
    {
        // Both are reset explicitly, pages first, so they are gone before the earlier directory is
        // restored and before the temporary directory is removed after this body.
        pages.reset();
        window.reset();
        QDir::setCurrent(previousDir);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // On failure QVERIFY returns from write, and the test is marked failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The placeholder (1024 x 768), one present 1800 x 1800 picture at
    // 2"/px, and the object catalogues with M 31 and NGC 224.
    void writeAll()
    {
        write(QStringLiteral("fov.jpg"), jpegOf(1024, 768, Qt::darkGray));
        const QByteArray m31 = jpegOf(1800, 1800);
        write(QStringLiteral("m31.jpg"), m31);
        // One record, whose name "m31" has no extension, with the MD5 of exactly the bytes written
        // to m31.jpg.
        writeCatalogue({makeEntry(QStringLiteral("m31"), QStringLiteral("M 31 Andromeda"), 2.0, md5Upper(m31))});
        writeObjects();
    }

    void writeCatalogue(const QVector<imgdata> &records) const
    {
        // The records' encodings are joined in order, with nothing before or between them.
        QByteArray bytes;
        for (const imgdata &r : records)
            bytes += encodeImgdata(r);
        write(QString::fromLatin1(imagecatalogue::FileName), bytes);
    }

    void writeObjects() const
    {
        QByteArray messier, ngc;
        // Every slot from 1 to MessierCount is filled. Number 31 gets the real coordinates, and
        // any other i gets RA i/10 h and Dec i/5°, so slot 10 is at 1 h, +2°.
        for (int i = 1; i <= MessierCount; ++i)
            messier += encodeObjectRecord(i == 31 ? objectEntry(31, {}, 0.712, 41.269, QStringLiteral("Andromeda Galaxy"))
                                                  : objectEntry(i, {}, i / 10.0, i / 5.0, QStringLiteral("Object")));
        // NGC records have Number 0 and use the designation instead. 224 is written " 224" with a
        // leading blank, and any other i gets its plain number with RA i/400 h and Dec −i/100°, so
        // 100 is at 0.25 h, −1°.
        for (int i = 1; i <= NgcCount; ++i)
            ngc += encodeObjectRecord(i == 224 ? objectEntry(0, QStringLiteral(" 224"), 0.712, 41.269,
                                                             QStringLiteral("Andromeda Galaxy, Sb"))
                                               : objectEntry(0, QString::number(i), i / 400.0, -i / 100.0,
                                                             QStringLiteral("Object")));
        write(QString::fromLatin1(objectcatalogue::MessierFileName), messier);
        write(QString::fromLatin1(objectcatalogue::NgcFileName), ngc);
    }

    // The window as the program makes it: its pages right after it.
    TForm2 &open(LocalClock clock = systemClock())
    {
        // The window receives the field of view held in optics as it stands when open is called.
        window = std::make_unique<TForm2>(nullptr, nullptr, optics);
        // The clock is moved into the pages; by default it is the system clock.
        pages = std::make_unique<SourcePages>(*window, std::move(clock));
        return *window;
    }

    // The "Images" page.
    ImagesPageController &images() { return pages->images; }

    // Chooses the list entry at `row` as a click does.
    void choose(int row) { images().form().ListBox1->setCurrentRow(row); }
};
