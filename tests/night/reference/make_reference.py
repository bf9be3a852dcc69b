#!/usr/bin/python3
# Reference values for the night engine's tests, from astropy 5.2 (Debian's
# python3-astropy), offline: ERFA's Moon (moon98) and Earth (epv00), UT1 taken
# equal to UTC, no IERS download.
#
#   /usr/bin/python3 tests/night/reference/make_reference.py > tests/night/reference/astropy-reference.csv
#
# Conventions, the same as the engine's:
#   - each night runs from local noon to local noon in the site's time zone;
#   - Sun events: geometric altitude of the centre -0.833 (sunset/sunrise),
#     -6, -12, -18 (twilights); dusk the first descending crossing, dawn the
#     last ascending one after it;
#   - Moon rise/set: topocentric upper limb at the horizon with 34' of
#     refraction (centre at -34' - semidiameter); the first of each;
#   - a star's transit nearest local midnight, its rise before and set after
#     it at a geometric altitude of -34';
#   - refraction: 10 C, dry air, 0.55 micron, 1013.25 hPa * exp(-h / 8150 m);
#   - the Moon's illuminated fraction from its geocentric phase angle, at
#     local midnight.
import datetime as dt
import sys
import warnings
from zoneinfo import ZoneInfo

import numpy as np
import astropy
import astropy.units as u
from astropy.coordinates import AltAz, EarthLocation, HADec, SkyCoord, get_body
from astropy.time import Time
from astropy.utils import iers

iers.conf.auto_download = False
iers.conf.iers_degraded_accuracy = 'ignore'
warnings.simplefilter('ignore')

SITES = [
    # name, latitude, longitude (east), elevation m, zone
    ('Munich', 48.1372, 11.5756, 520.0, 'Europe/Berlin'),
    ('Paranal', -24.6272, -70.4045, 2635.0, 'America/Santiago'),
    ('Tromso', 69.6492, 18.9553, 10.0, 'Europe/Oslo'),
    ('Suva', -18.1416, 178.4419, 5.0, 'Pacific/Fiji'),
    ('SouthPole', -89.9, 0.0, 2835.0, 'Antarctica/McMurdo'),
]
NIGHTS = ['2026-06-21', '2026-12-21', '2026-03-20', '2026-03-28', '2026-10-24']
STARS = [
    ('Polaris', 37.954561, 89.264109),
    ('SigmaOct', 317.195, -88.956),
    ('Sirius', 101.287155, -16.716116),
    ('Vega', 279.234735, 38.783689),
    ('M31', 10.684708, 41.268750),
]
SUN_EVENTS = [('sunset', 'sunrise', -0.833), ('civilDusk', 'civilDawn', -6.0),
              ('nauticalDusk', 'nauticalDawn', -12.0), ('astronomicalDusk', 'astronomicalDawn', -18.0)]


def pressure(h):
    return 1013.25 * np.exp(-h / 8150.0)


def utc_time(values):
    t = Time(values, scale='utc')
    t.delta_ut1_utc = np.zeros(t.shape) if t.shape else 0.0
    return t


def iso(t):
    return t.utc.strftime('%Y-%m-%dT%H:%M:%SZ') if t is not None else 'none'


def crossings(times_jd, values):
    """(jd, rising) of each zero crossing, linear between samples."""
    out = []
    for i in range(len(values) - 1):
        a, b = values[i], values[i + 1]
        if (a < 0) != (b < 0):
            f = a / (a - b)
            out.append((times_jd[i] + f * (times_jd[i + 1] - times_jd[i]), a < 0))
    return out


def jd_time(jd):
    return utc_time(Time(jd, format='jd', scale='utc'))


def main():
    out = sys.stdout
    out.write('# made by tests/night/reference/make_reference.py with astropy %s\n' % astropy.__version__)
    out.write('# /usr/bin/python3 tests/night/reference/make_reference.py > tests/night/reference/astropy-reference.csv\n')
    out.write('# rows: site,name,lat,lon,elev,zone | star,name,ra,dec | '
              'alt,site,night,body,utc,geometric,refracted,azimuth | '
              'event,site,night,what,utc | fraction,site,night,value | '
              'transit,site,night,star,utc,refracted | rise/set,site,night,star,utc\n')
    for name, lat, lon, h, zone in SITES:
        out.write('site,%s,%.6f,%.6f,%.1f,%s\n' % (name, lat, lon, h, zone))
    for name, ra, dec in STARS:
        out.write('star,%s,%.6f,%.6f\n' % (name, ra, dec))

    for sname, lat, lon, h, zone in SITES:
        loc = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, h * u.m)
        tz = ZoneInfo(zone)
        for night in NIGHTS:
            d = dt.date.fromisoformat(night)
            start = dt.datetime(d.year, d.month, d.day, 12, tzinfo=tz).astimezone(dt.timezone.utc)
            nd = d + dt.timedelta(days=1)
            end = dt.datetime(nd.year, nd.month, nd.day, 12, tzinfo=tz).astimezone(dt.timezone.utc)
            midnight = dt.datetime(nd.year, nd.month, nd.day, 0, tzinfo=tz).astimezone(dt.timezone.utc)
            minutes = int((end - start).total_seconds() // 60)
            t = utc_time([(start + dt.timedelta(minutes=m)).replace(tzinfo=None) for m in range(minutes + 1)])
            jd = t.jd
            geo = AltAz(obstime=t, location=loc, pressure=0 * u.hPa)

            sun = get_body('sun', t, loc).transform_to(geo)
            sun_alt = sun.alt.deg
            for dusk_name, dawn_name, thr in SUN_EVENTS:
                cs = crossings(jd, sun_alt - thr)
                dusk = next((c for c, r in cs if not r), None)
                dawns = [c for c, r in cs if r and (dusk is None or c > dusk)]
                dawn = dawns[-1] if dawns else None
                out.write('event,%s,%s,%s,%s\n' % (sname, night, dusk_name, iso(jd_time(dusk)) if dusk else 'none'))
                out.write('event,%s,%s,%s,%s\n' % (sname, night, dawn_name, iso(jd_time(dawn)) if dawn else 'none'))
            out.write('event,%s,%s,lowestSun,%.4f\n' % (sname, night, sun_alt.min()))

            moon_gcrs = get_body('moon', t, loc)
            moon = moon_gcrs.transform_to(geo)
            sd = np.degrees(np.arcsin(1737.4 / moon.distance.to(u.km).value))
            cs = crossings(jd, moon.alt.deg + 34.0 / 60.0 + sd)
            rise = next((c for c, r in cs if r), None)
            sett = next((c for c, r in cs if not r), None)
            out.write('event,%s,%s,moonrise,%s\n' % (sname, night, iso(jd_time(rise)) if rise else 'none'))
            out.write('event,%s,%s,moonset,%s\n' % (sname, night, iso(jd_time(sett)) if sett else 'none'))

            tm = utc_time(midnight.replace(tzinfo=None))
            s = get_body('sun', tm)
            m = get_body('moon', tm)
            elong = s.separation(m).rad
            sd_au, md_au = s.distance.to(u.au).value, m.distance.to(u.au).value
            phase = np.arctan2(sd_au * np.sin(elong), md_au - sd_au * np.cos(elong))
            out.write('fraction,%s,%s,%.5f\n' % (sname, night, (1 + np.cos(phase)) / 2))

            # Altitudes every three hours of the window.
            ts = utc_time([(start + dt.timedelta(hours=k)).replace(tzinfo=None) for k in range(0, 24, 3)])
            g = AltAz(obstime=ts, location=loc, pressure=0 * u.hPa)
            r = AltAz(obstime=ts, location=loc, pressure=pressure(h) * u.hPa, temperature=10 * u.deg_C,
                      relative_humidity=0, obswl=0.55 * u.micron)
            bodies = [('Sun', get_body('sun', ts, loc)), ('Moon', get_body('moon', ts, loc))]
            for name, ra, dec in STARS:
                bodies.append((name, SkyCoord(ra * u.deg, dec * u.deg, frame='icrs')))
            for name, c in bodies:
                cg = c.transform_to(g)
                cr = c.transform_to(r)
                for k in range(len(ts)):
                    out.write('alt,%s,%s,%s,%s,%.5f,%.5f,%.5f\n' % (sname, night, name, iso(ts[k]), cg.alt.deg[k],
                                                                  cr.alt.deg[k], cg.az.deg[k]))

            # Stars: transit nearest local midnight, rise before and set after it.
            tw = utc_time([(start + dt.timedelta(minutes=m)).replace(tzinfo=None)
                           for m in range(-12 * 60, minutes + 12 * 60 + 1)])
            jw = tw.jd
            mid_jd = tm.jd
            for name, ra, dec in STARS:
                c = SkyCoord(ra * u.deg, dec * u.deg, frame='icrs')
                ha = c.transform_to(HADec(obstime=tw, location=loc, pressure=0 * u.hPa)).ha.wrap_at(180 * u.deg).deg
                transits = [j for j, rising in crossings(jw, ha) if rising and abs(ha[np.searchsorted(jw, j)]) < 90]
                if not transits:
                    continue
                tr = min(transits, key=lambda j: abs(j - mid_jd))
                ttr = jd_time(tr)
                alt_r = c.transform_to(AltAz(obstime=ttr, location=loc, pressure=pressure(h) * u.hPa,
                                             temperature=10 * u.deg_C, relative_humidity=0,
                                             obswl=0.55 * u.micron)).alt.deg
                out.write('transit,%s,%s,%s,%s,%.5f\n' % (sname, night, name, iso(ttr), alt_r))
                alt = c.transform_to(AltAz(obstime=tw, location=loc, pressure=0 * u.hPa)).alt.deg
                cs = crossings(jw, alt + 34.0 / 60.0)
                rises = [j for j, rising in cs if rising and tr - 0.5 < j < tr]
                sets = [j for j, rising in cs if not rising and tr < j < tr + 0.5]
                if rises:
                    out.write('rise,%s,%s,%s,%s\n' % (sname, night, name, iso(jd_time(rises[-1]))))
                if sets:
                    out.write('set,%s,%s,%s,%s\n' % (sname, night, name, iso(jd_time(sets[0]))))

            # A star through the zenith at local midnight.
            zen = SkyCoord(ra=0 * u.deg, dec=0 * u.deg, frame='icrs')
            here = AltAz(obstime=tm, location=loc, pressure=0 * u.hPa, alt=90 * u.deg, az=0 * u.deg)
            zen = SkyCoord(here).transform_to('icrs')
            out.write('zenith,%s,%s,%.6f,%.6f\n' % (sname, night, zen.ra.deg, zen.dec.deg))
            out.flush()


if __name__ == '__main__':
    main()
