/*
 * Loads libcurl at run time, fills a CurlLibrary table with the functions the downloads call,
 * checks the loaded library's version and runs libcurl's global initialisation, in that order,
 * stopping at the first step that fails with its text in `problem`. curlLibrary hands `load` to
 * loadedOnce and returns what that gives. curlversion::problem turns a version number below Needed
 * into the message the user sees.
 */
#include "curllibrary.h"

#include "runtimelibrary.h"

// The headers the build uses must know every option the downloads set.
static_assert(LIBCURL_VERSION_NUM >= curlversion::Needed, "libcurl's headers are older than the downloads need");

namespace {

RuntimeLibrary<CurlLibrary> load()
{
    RuntimeLibrary<CurlLibrary> loaded;
    // Static, so the QLibrary object outlives `load` and the function pointers resolved from it
    // are not tied to a local.
    static QLibrary library(QStringLiteral(KORVANE_CURL_SONAME));
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
    FunctionResolver resolve(library);
    CurlLibrary &api = loaded.api;
    // Kept in locals rather than the table: only `load` itself calls these two.
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_version_info) versionInfo = nullptr;
    resolve(globalInit, "curl_global_init");
    resolve(versionInfo, "curl_version_info");
    resolve(api.easy_init, "curl_easy_init");
    resolve(api.easy_setopt, "curl_easy_setopt");
    resolve(api.easy_getinfo, "curl_easy_getinfo");
    resolve(api.easy_cleanup, "curl_easy_cleanup");
    resolve(api.easy_strerror, "curl_easy_strerror");
    resolve(api.multi_init, "curl_multi_init");
    resolve(api.multi_setopt, "curl_multi_setopt");
    resolve(api.multi_strerror, "curl_multi_strerror");
    resolve(api.multi_add_handle, "curl_multi_add_handle");
    resolve(api.multi_remove_handle, "curl_multi_remove_handle");
    resolve(api.multi_socket_action, "curl_multi_socket_action");
    resolve(api.multi_info_read, "curl_multi_info_read");
    resolve(api.multi_cleanup, "curl_multi_cleanup");
    // Read once after every lookup; returning here matters because `versionInfo`, called next, may
    // be among the names that did not resolve.
    loaded.problem = resolve.problem();
    if (!loaded.problem.isEmpty())
        return loaded;
    // Checked before anything is set: an older library would refuse options
    // or, worse, take them for others.
    const curl_version_info_data *version = versionInfo(CURLVERSION_NOW);
    // A library that returns no version data gets its own text rather than being taken as new
    // enough.
    loaded.problem = version ? curlversion::problem(version->version_num, version->version)
                             : QStringLiteral("libcurl does not say its version");
    if (!loaded.problem.isEmpty())
        return loaded;
    // Runs only after the version passed, so a library that is too old is never initialised.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.problem = QStringLiteral("libcurl could not be initialised");
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const CurlLibrary *curlLibrary(QString &problem)
{
    return loadedOnce(&load, problem);
}

namespace curlversion {

QString problem(unsigned versionNumber, const char *versionText)
{
    // Needed itself is accepted.
    if (versionNumber >= Needed)
        return {};
    const auto text = [](unsigned number) {
        return QStringLiteral("%1.%2.%3").arg(number >> 16).arg((number >> 8) & 0xff).arg(number & 0xff);
    };
    // The library's own version string is preferred; a null or empty one falls back to the number,
    // e.g. 0x074A00 gives 7 (>>16), 74 (0x4A) and 0, so "7.74.0".
    const QString found = versionText && *versionText ? QString::fromLatin1(versionText) : text(versionNumber);
    return QStringLiteral("libcurl %1 is too old: Korvane needs libcurl %2 or later").arg(found, text(Needed));
}

} // namespace curlversion
