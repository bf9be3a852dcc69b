#pragma once

#include <curl/curl.h>

#include <QString>

// libcurl, loaded when the first download starts rather than with the
// program: the library and the thirty-odd libraries it brings (TLS, LDAP,
// Kerberos, SSH, HTTP/2, IDN, compression) cost some 20 ms and 4 MB at
// every start, and most sessions download nothing. Loaded once, for good,
// by the soname the build found (common/runtimelibrary.cmake), and only when
// its version has every option the downloads set.
struct CurlLibrary
{
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_strerror) multi_strerror;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_socket_action) multi_socket_action;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The library, initialised; null when it cannot be loaded or is too old,
// and `problem` then says why.
const CurlLibrary *curlLibrary(QString &problem);

namespace curlversion {

// The oldest libcurl the downloads work with: 7.85.0, the first with
// CURLOPT_PROTOCOLS_STR (CURLOPT_CAINFO_BLOB came in 7.77.0).
constexpr unsigned Needed = 0x075500;

// Empty when `versionNumber` (0xXXYYZZ, as curl_version_info gives it) is
// new enough; else what to tell the user: "libcurl 7.74.0 is too old:
// Korvane needs libcurl 7.85.0 or later".
QString problem(unsigned versionNumber, const char *versionText);

} // namespace curlversion
