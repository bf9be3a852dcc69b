#!/usr/bin/python3
# Writes astropy-rice.fz: a 60 x 40 unsigned 16-bit frame, Rice tile-compressed
# by astropy (python3-astropy 5.2.1, Debian 12), with no keywords of its own.
# astropy puts the image's BSCALE and BZERO into the compressed table's
# header before ZIMAGE; with nothing after them cfitsio 4.2's conversion of
# that header to the image's fails ("Extension doesn't start with SIMPLE or
# XTENSION keyword"), although cfitsio reads the pixels. Run once, from this
# folder:
#   /usr/bin/python3 make-astropy-rice.py
# It prints the physical values of the first and last pixels and the
# header's order, which the test relies on.
import numpy as np
from astropy.io import fits

pixels = ((np.arange(60 * 40).reshape(40, 60) % 60) * 10 + 1000).astype(np.uint16)
compressed = fits.CompImageHDU(pixels, compression_type='RICE_1')
fits.HDUList([fits.PrimaryHDU(), compressed]).writeto('astropy-rice.fz', overwrite=True)

with fits.open('astropy-rice.fz', disable_image_compression=True) as raw:
    print('table keywords:', ' '.join(raw[1].header.keys()))
with fits.open('astropy-rice.fz') as written:
    data = written[1].data
    print('pixel (1,1) %d, (60,1) %d, (60,40) %d' % (data[0, 0], data[0, 59], data[39, 59]))
