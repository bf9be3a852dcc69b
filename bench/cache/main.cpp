// Times what it takes to have a survey picture ready to show: answered by
// the picture cache (the entry read, its digest checked, the JPEG decoded,
// the description restored) against the same JPEG opened from disk as the
// picture catalogue opens its pictures. The two alternate, on the same
// picture, in one run; printed are the medians, their ratio and the peak
// memory each added (measured in a child process, see below).
//
//     cachebench [repeats]      (default 40)
#include "sourcefetch.h"
#include "picturecache.h"
#include "picturefile.h"
#include "processmemory.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <malloc.h>

namespace {

// An 1800 x 1800 survey-like picture: noise and stars, so that the JPEG is
// about as large as a real survey's.
QByteArray surveyJpeg()
{
    QImage picture(1800, 1800, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int v = 20 + int(random.bounded(40));
            line[x] = qRgb(v, v, v + 5);
        }
    }
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int i = 0; i < 3000; ++i)
        painter.drawEllipse(QPointF(random.bounded(1800.0), random.bounded(1800.0)), 1.5, 1.5);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The memory pass runs in a child of its own (see below).
    const bool memoryPass = argc > 1 && qstrcmp(argv[1], "--memory") == 0;
    if (memoryPass)
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 && !memoryPass ? qMax(3, atoi(argv[1])) : 40;

    QTemporaryDir dir;
    const QByteArray jpeg = surveyJpeg();
    const QString file = dir.filePath("survey.jpg");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(jpeg);
    }
    const QString url = "https://skyview.gsfc.nasa.gov/current/cgi/runquery.pl?Position=83.625,22.017"
                        "&Survey=DSS2 Red&Size=1&Pixels=1800,1800&Return=JPG";
    PictureCache cache(dir.filePath("cache"));
    installPictureCache(&cache);
    SourcePicture described;
    described.scaleArcsecPerPixel = 2;
    described.sky = SourcePicture::Sky::Centre;
    described.info = {"Space Telescope Science Institute", "M 1 Crab Nebula", "Palomar Observatory",
                      "DSS2 Red", "Credits to NASA Skyview\r\nInternet Visual telescope"};
    cache.store({url, cache.now(), Freshness::Lasting, describe(described), jpeg});

    auto show = [&](bool cached) {
        if (!cached)
            return readPictureFile(file);
        SourcePicture shown = described;
        if (!fetchSourcePicture(throughCache(pictureRequest(url), Freshness::Lasting), shown) || shown.cacheNote.isEmpty())
            qFatal("the cache did not answer");
        return shown.picture;
    };

    // Memory, in a child process where every large block is a mapping of
    // its own, returned when freed: otherwise the allocator keeps a freed
    // picture for the next one, and which path pays for fresh pages depends
    // on the order of the allocations. (Timed like that, both would mostly
    // time page faults, so the times come from this process.)
    if (memoryPass) {
        long diskPeakKb = 0, cachePeakKb = 0;
        for (int i = 0; i < 6; ++i) {
            const bool cached = i % 2 == 0;
            resetPeakMemory();
            const long before = processStatusKb("VmRSS:");
            show(cached);
            long &peak = cached ? cachePeakKb : diskPeakKb;
            peak = std::max(peak, processStatusKb("VmHWM:") - before);
        }
        std::printf("%ld %ld\n", diskPeakKb, cachePeakKb);
        installPictureCache(nullptr);
        return 0;
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--memory"});
    child.waitForFinished(120000);
    const QList<QByteArray> peaks = child.readAllStandardOutput().trimmed().split(' ');
    const double diskPeakMb = peaks.value(0).toLong() / 1024.0, cachePeakMb = peaks.value(1).toLong() / 1024.0;

    // Time, with the allocator as the program has it.
    std::vector<double> fromDisk, fromCache;
    for (int i = 0; i < repeats; ++i) {
        for (int which = 0; which < 2; ++which) {
            const bool cached = (i + which) % 2 == 0;
            QElapsedTimer timer;
            timer.start();
            const QImage picture = show(cached);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (picture.size() != QSize(1800, 1800))
                qFatal("no picture");
            (cached ? fromCache : fromDisk).push_back(ms);
        }
    }
    installPictureCache(nullptr);

    const double disk = median(fromDisk), cached = median(fromCache);
    std::printf("survey picture 1800 x 1800, JPEG of %.2f MB, %d repeats each, alternating\n",
                jpeg.size() / 1048576.0, repeats);
    std::printf("opened from disk:      %7.2f ms median, peak +%.1f MB\n", disk, diskPeakMb);
    std::printf("answered by the cache: %7.2f ms median, peak +%.1f MB\n", cached, cachePeakMb);
    std::printf("ratio cache / disk:    %7.2f (goal <= 1.2)\n", cached / disk);
    std::printf("process peak memory:   %.1f MB\n", processStatusKb("VmHWM:") / 1024.0);
    return 0;
}
