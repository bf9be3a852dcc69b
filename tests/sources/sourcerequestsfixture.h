#pragma once

// What the tests of the online pages' requests share: the pictures the
// loopback services answer with, the request line a page's request is
// expected as, and the info lines the window shows.

#include "sourcepagesfixture.h"

inline const QByteArray &surveyJpeg()
{
    static const QByteArray bytes = jpegOf(1800, 1800, Qt::darkRed);
    return bytes;
}

inline const QByteArray &sunJpeg()
{
    static const QByteArray bytes = jpegOf(1024, 1024, Qt::yellow);
    return bytes;
}

inline const QByteArray &planetJpeg()
{
    static const QByteArray bytes = jpegOf(800, 800, Qt::darkCyan);
    return bytes;
}

inline const QByteArray &mapGif()
{
    static const QByteArray bytes = gifOf(1024, 1024);
    return bytes;
}

// Every picture service answers "Get Image" and "Get Map" with its picture.
inline void serveAllPictures(SourcePagesFixture &f)
{
    f.tls.setBody("/current/cgi/runquery.pl", surveyJpeg());
    f.plain.setBody("/dr16/SkyServerWS/ImgCutout/getjpeg", surveyJpeg());
    f.tls.setBody("/cgi-bin/fitscut.cgi", surveyJpeg());
    f.tls.setBody("/hips-image-services/hips2fits", surveyJpeg());
    f.tls.setBody("/cgi-bin/wspace", planetJpeg());
    f.tls.setBody("/cgi-bin/Yourtel", mapGif());
}

inline QString line(const QString &target)
{
    return "GET " + target + " HTTP/1.1";
}

inline InfoLines shownLines(TForm2 &w)
{
    return {w.Label2->text(), w.Label4->text(), w.Label6->text(), w.Label8->text(),
            w.Label10->text()};
}

inline QStringList asList(const InfoLines &l)
{
    return {l.author, l.object, l.equipment, l.exposure, l.credits};
}
