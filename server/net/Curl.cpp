/*
 * Opens libcurl at run time and hands out a table of its functions. library() runs load() on its
 * first call and keeps the result for the whole process: either a complete, initialised table or
 * an error that each later call reports again. A failed load is not retried.
 */
#include "net/Curl.h"

#include <QLibrary>

namespace qv::server::curl {

namespace {

struct Loaded {
    Library api{};
    QString error;
};

Loaded load()
{
    Loaded out;
    // Never unloaded: transfers may run on any thread until the process ends.
    auto* lib = new QLibrary(QStringLiteral("curl"), 4);
    lib->setLoadHints(QLibrary::PreventUnloadHint);
    if (!lib->load()) {
        out.error = QStringLiteral("libcurl could not be loaded: %1").arg(lib->errorString());
        return out;
    }
    bool complete = true;
    // Casts each symbol to the type of its slot. One missing name clears `complete`, so callers
    // never get a table with null entries.
    const auto resolve = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lib->resolve(name));
        complete = complete && slot;
    };
    Library& a = out.api;
    resolve(a.easy_init, "curl_easy_init");
    resolve(a.easy_setopt, "curl_easy_setopt");
    resolve(a.easy_perform, "curl_easy_perform");
    resolve(a.easy_getinfo, "curl_easy_getinfo");
    resolve(a.easy_cleanup, "curl_easy_cleanup");
    resolve(a.easy_strerror, "curl_easy_strerror");
    resolve(a.slist_append, "curl_slist_append");
    resolve(a.slist_free_all, "curl_slist_free_all");
    CURLcode (*globalInit)(long) = nullptr;
    resolve(globalInit, "curl_global_init");
    if (!complete) {
        out.error = QStringLiteral("libcurl lacks a function this service needs.");
        return out;
    }
    // Runs within the one-time load, before any handle can be made through the table.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        out.error = QStringLiteral("libcurl could not be initialised.");
    return out;
}

} // namespace

const Library* library(QString* error)
{
    static const Loaded loaded = load(); // thread-safe once
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

} // namespace qv::server::curl
