#!/usr/bin/python3
# Reference places of date for tst_telescopemaths: J2000 (ICRS) positions
# carried to the geocentric apparent place (true equator and equinox of
# date) by astropy's TETE frame, printed as the test's _data rows.
# Run once with Debian's python3-astropy: /usr/bin/python3 apparentplace.py
from astropy.utils import iers
iers.conf.auto_download = False
from astropy.coordinates import SkyCoord, TETE
from astropy.time import Time
import astropy.units as u

rows = [
    ("M 42, winter 2026", 83.8221, -5.3911, "2026-12-21T20:00:00"),
    ("Polaris, 2026", 37.9546, 89.2641, "2026-12-21T20:00:00"),
    ("RA 0 Dec -45, 2026", 0.0, -45.0, "2026-06-01T00:00:00"),
    ("RA 359.99 Dec 0, 2030", 359.99, 0.0, "2030-03-20T12:00:00"),
    ("Dec +60 near the Sun, 2026", 60.0, 60.0, "2026-05-10T03:30:00"),
    ("Crab, 2024", 83.6331, 22.0145, "2024-10-20T22:15:30"),
]
for name, ra, dec, when in rows:
    t = Time(when, scale="utc")
    c = SkyCoord(ra * u.deg, dec * u.deg, frame="icrs").transform_to(TETE(obstime=t))
    print('    QTest::newRow("%s") << %.4f << %.4f << QStringLiteral("%s") << %.9f << %.9f;'
          % (name, ra, dec, when, c.ra.deg, c.dec.deg))
