// "Save Framed Picture...": the picture at its own size with the frames at
// its scale and a caption strip below.

#include "framedpicture.h"

#include <QImage>
#include <QtTest>

using namespace framedpicture;

namespace {
// The plan every test here starts from: a 3 x 2 mosaic turned 30 degrees with 20% overlap, of a 10
// x 6 arc-minute field, centred on an 1800-pixel square picture at 2 arc-seconds per pixel.
FramingPlan plan()
{
    FramingPlan p;
    p.targetName = QStringLiteral("M 42 <b>Orion</b>");
    p.source = PictureSource::SkyView;
    p.hasSkyCoordinates = true;
    p.centreRaDeg = 83.625;
    p.centreDecDeg = 22.017;
    p.scaleArcsecPerPixel = 2;
    p.pixelWidth = p.pixelHeight = 1800;
    p.layout = {30, 3, 2, 20};
    p.mosaicCentre = QPointF(900, 900);
    p.sensor = QStringLiteral("TC-211");
    p.fovXArcmin = 10;
    p.fovYArcmin = 6;
    p.binning = 1;
    p.focalLengthMm = 1409;
    p.apertureMm = 400;
    // A single row, numbered 0, at the picture's centre and at the layout's angle of 30 degrees.
    p.panels.rows = {{0, {83.625, 22.017}, 30}};
    return p;
}

QImage sky()
{
    // One flat colour, so any pixel that differs from it was drawn by framedPicture.
    QImage picture(1800, 1800, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    return picture;
}
} // namespace

class TestFramedPicture : public QObject
{
    Q_OBJECT

private slots:
    void caption();
    void framesAtThePicturesScale();
    void pictureKeptAndCaptionBelow();
    void png();
};

void TestFramedPicture::caption()
{
    // Worked through: three panels of 10' that overlap by 20% span 10 + 2 x 10 x 0.8 = 26.0', and
    // two panels of 6' span 6 + 6 x 0.8 = 10.8'; RA 83.625 / 15 = 5.575 h = 05:34:30.0. The
    // target's name is kept as given, markup and all.
    QCOMPARE(captionLines(plan()),
             (QStringList{QStringLiteral("Target: M 42 <b>Orion</b>"),
                          QStringLiteral("Centre: RA 05:34:30.0 Dec +22:01:01 (J2000)"),
                          QStringLiteral("Field: 26.0x10.8 ('), 3 x 2 panels, 20.0% overlap"),
                          QStringLiteral("Angle: 30.0° (north through east)"),
                          QStringLiteral("Sensor: TC-211, binning 1; telescope: 1409 mm focal length, 400 mm aperture")}));
    FramingPlan single = plan();
    // An empty layout, a turned camera, no sky position and no name: the Target and Centre lines
    // drop out so Field comes first, the field reads 6 x 10 instead of 10 x 6, and the angle reads
    // 90.0.
    single.layout = {};
    single.rotated = true;
    single.hasSkyCoordinates = false;
    single.targetName.clear();
    const QStringList lines = captionLines(single);
    QCOMPARE(lines.value(0), QStringLiteral("Field: 6.0x10.0 (')"));
    QCOMPARE(lines.value(1), QStringLiteral("Angle: 90.0° (north through east)"));
}

void TestFramedPicture::framesAtThePicturesScale()
{
    FramingPlan single = plan();
    single.layout = {};
    const std::vector<mosaicgeometry::Panel> panels = planPanels(single);
    // An empty layout still yields one panel, the single frame.
    QCOMPARE(int(panels.size()), 1);
    // 10 x 6 arc-minutes at 2 arc-seconds per pixel: 300 x 180 pixels.
    QCOMPARE(panels.front().corners.boundingRect(), QRectF(750, 810, 300, 180));
    // With an empty caption no strip is added, so the size stays 1800 x 1800.
    const QImage framed = framedPicture(sky(), panels, {});
    QCOMPARE(framed.size(), QSize(1800, 1800));
    // Lines about 5 pixels wide at 1800 pixels, red on the frame's edges.
    QCOMPARE(QColor(framed.pixel(900, 808)), QColor(255, 0, 0));
    // The top edge lies at y = 810, so 808 and 811 both fall inside a line about 5 pixels wide; y
    // = 820 and the centre lie inside the frame, clear of the line, and keep the fill.
    QCOMPARE(QColor(framed.pixel(900, 811)), QColor(255, 0, 0));
    QCOMPARE(QColor(framed.pixel(750, 900)), QColor(255, 0, 0));
    QCOMPARE(QColor(framed.pixel(900, 900)), QColor(10, 20, 30));
    QCOMPARE(QColor(framed.pixel(900, 820)), QColor(10, 20, 30));
    // A default plan yields no panels at all.
    QVERIFY(planPanels(FramingPlan()).empty());
}

void TestFramedPicture::pictureKeptAndCaptionBelow()
{
    const QStringList caption = captionLines(plan());
    const QImage framed = framedPicture(sky(), planPanels(plan()), caption);
    QCOMPARE(framed.width(), 1800);
    // Each of the five caption lines needs more than 12 pixels of strip, so the image must be
    // taller than 1860.
    QVERIFY(framed.height() > 1800 + caption.size() * 12);
    // Away from the frames the picture is as it was; the strip is black
    // with white letters.
    QCOMPARE(QColor(framed.pixel(5, 5)), QColor(10, 20, 30));
    QCOMPARE(QColor(framed.pixel(1795, 1795)), QColor(10, 20, 30));
    bool letters = false;
    // Only rows below the picture's own 1800 are searched, and only the left 600 columns, where
    // the text starts.
    for (int y = 1800; y < framed.height() && !letters; ++y)
        for (int x = 0; x < 600 && !letters; ++x)
            letters = qGray(framed.pixel(x, y)) > 200;
    QVERIFY(letters);
    QCOMPARE(QColor(framed.pixel(1795, framed.height() - 2)), QColor(Qt::black));
    // A null picture gives a null result, even when there is a caption.
    QVERIFY(framedPicture(QImage(), {}, caption).isNull());
}

void TestFramedPicture::png()
{
    const QImage framed = framedPicture(sky(), planPanels(plan()), captionLines(plan()));
    const QByteArray bytes = framedPicturePng(framed);
    // The eight-byte PNG signature begins with these four bytes.
    QVERIFY(bytes.startsWith("\x89PNG"));
    QImage back;
    QVERIFY(back.loadFromData(bytes, "PNG"));
    // An exact match after conversion to RGB32 shows that the encoding loses nothing.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), framed);
}

QTEST_MAIN(TestFramedPicture)
#include "tst_framedpicture.moc"
