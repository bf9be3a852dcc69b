#!/usr/bin/python3
# The exact pointer read-out's reference texts, made with astropy's WCS
# (wcslib underneath) and its own sexagesimal formatting:
#   /usr/bin/python3 tests/viewer/reference/pointerreadout.py
# prints the rows of TestFramingOnSky::exactReadout_data().
#
# A survey picture of 1800 x 1800 pixels at 2"/px, north up and east left,
# its middle on the centre, shown at 738 x 738 screen pixels. The read-out
# is of the middle of the screen pixel pointed at: screen pixel (x, y) is
# picture point ((x + 0.5) * 1800 / 738, (y + 0.5) * 1800 / 738), FITS pixel
# (px + 0.5, 1800 - py + 0.5) (FITS counts from 1 at pixel centres, upward).
from astropy.wcs import WCS
from astropy.coordinates import Angle
import astropy.units as u

SIZE, SHOWN, SCALE = 1800, 738, 2.0

def wcs(ra, dec):
    w = WCS(naxis=2)
    w.wcs.ctype = ["RA---TAN", "DEC--TAN"]
    w.wcs.crpix = [SIZE / 2 + 0.5, SIZE / 2 + 0.5]
    w.wcs.cdelt = [-SCALE / 3600, SCALE / 3600]
    w.wcs.crval = [ra, dec]
    return w

for ra0, dec0 in [(83.625, 22.017), (0.1, 84.0)]:
    w = wcs(ra0, dec0)
    for x, y in [(0, 0), (369, 369), (737, 737), (100, 600)]:
        px = (x + 0.5) * SIZE / SHOWN
        py = (y + 0.5) * SIZE / SHOWN
        ra, dec = w.all_pix2world([[px + 0.5, SIZE - py + 0.5]], 1)[0]
        ra_text = Angle(ra % 360, u.deg).to_string(unit=u.hourangle, sep=":", precision=1, pad=True)
        dec_text = Angle(dec, u.deg).to_string(unit=u.deg, sep=":", precision=0, pad=True, alwayssign=True)
        print(f'    QTest::newRow("({ra0}, {dec0}) at {x},{y}") << {ra0} << {dec0} << QPoint({x}, {y}) '
              f'<< QStringLiteral("Pointer RA/Dec. {ra_text} / {dec_text} 738");')
