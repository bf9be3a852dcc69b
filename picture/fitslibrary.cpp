/*
 * Loads cfitsio at run time and fills FitsLibrary by looking up each function under its exported
 * short name, such as ffdkopn for open_diskfile; fitsLibrary hands this load to loadedOnce.
 */
#include "fitslibrary.h"

#include "runtimelibrary.h"

namespace {

RuntimeLibrary<FitsLibrary> load()
{
    RuntimeLibrary<FitsLibrary> loaded;
    // The soname the build found (KORVANE_CFITSIO_SONAME, from the build
    // files): cfitsio's changes with its interface.
    static QLibrary library(QStringLiteral(KORVANE_CFITSIO_SONAME));
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
    FunctionResolver resolve(library);
    FitsLibrary &api = loaded.api;
    resolve(api.open_diskfile, "ffdkopn");
    resolve(api.open_memfile, "ffomem");
    resolve(api.close_file, "ffclos");
    resolve(api.get_errstatus, "ffgerr");
    resolve(api.clear_errmsg, "ffcmsg");
    resolve(api.get_img_dim, "ffgidm");
    resolve(api.movabs_hdu, "ffmahd");
    resolve(api.get_img_paramll, "ffgiprll");
    resolve(api.is_compressed_image, "fits_is_compressed_image");
    resolve(api.get_hduaddrll, "ffghadll");
    resolve(api.hdr2str, "ffhdr2str");
    resolve(api.convert_hdr2str, "ffcnvthdr2str");
    resolve(api.free_memory, "fffree");
    resolve(api.read_key, "ffgky");
    resolve(api.set_bscale, "ffpscl");
    resolve(api.read_pixll, "ffgpxvll");
    // One unresolved symbol is enough to mark the whole table unusable, with the resolver's text
    // as the reason.
    loaded.problem = resolve.problem();
    loaded.ok = loaded.problem.isEmpty();
    return loaded;
}

} // namespace

const FitsLibrary *fitsLibrary(QString &problem)
{
    return loadedOnce(&load, problem);
}
