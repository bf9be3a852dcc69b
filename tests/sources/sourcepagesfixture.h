#pragma once

// The image window with its online-source pages, every service host pointed
// at two loopback servers (TLS for all, plain HTTP for the SDSS SkyServer),
// and a fixed clock.

#include "../viewer/imagewindowfixture.h"
#include "gifbytes.h"
#include "loopbackserver.h"
#include "settings.h"
#include "sourcepages.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTcpServer>

#include <memory>

inline QByteArray encodedPicture(int width, int height, const char *format, QColor colour = Qt::darkGreen)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format))
        qFatal("cannot write a %s picture", format);
    return bytes;
}

inline QByteArray tiffOf(int width, int height) { return encodedPicture(width, height, "TIFF"); }

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

struct SourcePagesFixture : ImageWindowFixture
{
    LoopbackServer tls{LoopbackServer::Tls};
    LoopbackServer plain{LoopbackServer::Plain};
    Settings previousSettings = settings();
    // 6 July 2024, 07:30 at UTC+2: 05:30 UTC.
    QDateTime now{QDate(2024, 7, 6), QTime(7, 30), Qt::OffsetFromUTC, 2 * 3600};

    SourcePagesFixture()
    {
        LoopbackServer::trustTestCertificate();
        if (!tls.start() || !plain.start())
            qFatal("loopback servers do not start");
        Settings hosts;
        hosts.skyView = hosts.panStarrs = hosts.hips2Fits = hosts.soho = hosts.solarSystemSimulator =
            hosts.yourSky = hosts.dialAMoon = tls.host();
        hosts.skyServer = plain.host();
        installSettings(hosts);
    }
    ~SourcePagesFixture()
    {
        pages.reset();
        window.reset();
        installSettings(previousSettings);
        LoopbackServer::untrustTestCertificate();
    }

    // The window as the program makes it: the pages right after it.
    TForm2 &openWithPages()
    {
        writeAll();
        return open([this] { return now; });
    }

    QStringList requests() const { return tls.requestLines() + plain.requestLines(); }
};

// Everything a picture source may change, one line per item, so that a
// failed request can be shown to leave the window as it was.
inline QStringList windowState(TForm2 &w)
{
    const CurrentImageData &c = w.shown().CurrentImage;
    QStringList state;
    for (QLabel *label : {w.Label2, w.Label4, w.Label6, w.Label8, w.Label10})
        state << label->objectName() + ": " + label->text();
    state << QStringLiteral("scale %1, centre %2 %3, sky %4, popup %5")
                 .arg(c.ScaleArcsecPerPixel)
                 .arg(c.CentreRaDeg)
                 .arg(c.CentreDecDeg)
                 .arg(c.HasSkyCoordinates)
                 .arg(w.SetCoordinate1->isEnabled());
    state << QStringLiteral("picture %1x%2 pixel %3, view %4,%5 %6x%7")
                 .arg(w.Image1->pictureSize().width())
                 .arg(w.Image1->pictureSize().height())
                 .arg(w.Image1->picture().pixel(0, 0), 0, 16)
                 .arg(w.Image1->x())
                 .arg(w.Image1->y())
                 .arg(w.Image1->width())
                 .arg(w.Image1->height());
    for (int i = 0; i < 3; ++i)
        state << w.statusText(i);
    return state;
}
