#include "curllibrary.h"

#include "runtimelibrary.h"

namespace {

RuntimeLibrary<CurlLibrary> load()
{
    RuntimeLibrary<CurlLibrary> loaded;
    static QLibrary library(QStringLiteral("curl"), 4); // libcurl.so.4
    if (!library.load()) {
        loaded.problem = library.errorString();
        return loaded;
    }
    FunctionResolver resolve(library);
    CurlLibrary &api = loaded.api;
    decltype(&::curl_global_init) globalInit = nullptr;
    resolve(globalInit, "curl_global_init");
    resolve(api.easy_init, "curl_easy_init");
    resolve(api.easy_setopt, "curl_easy_setopt");
    resolve(api.easy_getinfo, "curl_easy_getinfo");
    resolve(api.easy_cleanup, "curl_easy_cleanup");
    resolve(api.easy_strerror, "curl_easy_strerror");
    resolve(api.multi_init, "curl_multi_init");
    resolve(api.multi_setopt, "curl_multi_setopt");
    resolve(api.multi_add_handle, "curl_multi_add_handle");
    resolve(api.multi_remove_handle, "curl_multi_remove_handle");
    resolve(api.multi_socket_action, "curl_multi_socket_action");
    resolve(api.multi_info_read, "curl_multi_info_read");
    resolve(api.multi_cleanup, "curl_multi_cleanup");
    loaded.problem = resolve.problem();
    if (!loaded.problem.isEmpty())
        return loaded;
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
