#pragma once

#include <fitsio.h>

#include <QString>

// cfitsio, loaded when the first FITS file is opened rather than with the
// program: it brings libcurl and the thirty-odd libraries behind it (TLS,
// LDAP, Kerberos, SSH, HTTP/2, IDN), whose loading cost a fifth of every
// start's instructions, and most sessions open no FITS file. Loaded once,
// for good. The members are cfitsio's long names without "fits_".
struct FitsLibrary
{
    decltype(&::ffdkopn) open_diskfile;
    decltype(&::ffomem) open_memfile;
    decltype(&::ffclos) close_file;
    decltype(&::ffgerr) get_errstatus;
    decltype(&::ffcmsg) clear_errmsg;
    decltype(&::ffgidm) get_img_dim;
    decltype(&::ffmahd) movabs_hdu;
    decltype(&::ffgiprll) get_img_paramll;
    decltype(&::fits_is_compressed_image) is_compressed_image;
    decltype(&::ffghadll) get_hduaddrll;
    decltype(&::ffhdr2str) hdr2str;
    decltype(&::ffcnvthdr2str) convert_hdr2str;
    decltype(&::fffree) free_memory;
    decltype(&::ffgky) read_key;
    decltype(&::ffpscl) set_bscale;
    decltype(&::ffgpxvll) read_pixll;
};

// The library; null when it cannot be loaded, and `problem` then says why.
const FitsLibrary *fitsLibrary(QString &problem);
