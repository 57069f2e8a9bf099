#pragma once
#include <curl/curl.h>

#include <QString>

// libcurl, opened on the first mail or provider request. Linked at start, it and its TLS, Kerberos,
// LDAP and SSH libraries would take a few MB in every process, the desktop program's included,
// though most never send anything.
namespace qv::server::curl {

struct Library {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// The library, loaded and initialised once; nullptr when it cannot be, with the reason in *error.
const Library* library(QString* error = nullptr);

} // namespace qv::server::curl
