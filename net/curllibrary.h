#pragma once

#include <curl/curl.h>

#include <QString>

// libcurl, loaded when the first download starts rather than with the
// program: the library and the thirty-odd libraries it brings (TLS, LDAP,
// Kerberos, SSH, HTTP/2, IDN, compression) cost some 20 ms and 4 MB at
// every start, and most sessions download nothing. Loaded once, for good.
struct CurlLibrary
{
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_socket_action) multi_socket_action;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The library, initialised; null when it cannot be loaded, and `problem`
// then says why.
const CurlLibrary *curlLibrary(QString &problem);
