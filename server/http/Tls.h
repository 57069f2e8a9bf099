#pragma once
#include <memory>
#include <string>

struct ssl_ctx_st;

namespace qv::server::http {

struct TlsContextFree {
    void operator()(ssl_ctx_st* ctx) const;
};
using TlsContext = std::unique_ptr<ssl_ctx_st, TlsContextFree>;

// A server context for the certificate chain and private key in these PEM files: TLS 1.2 and 1.3,
// ECDHE key exchange with AEAD ciphers only, in our order. Null, with the reason in `error`, when
// the files cannot be used.
TlsContext serverContext(const std::string& certChainFile, const std::string& keyFile, std::string* error);

} // namespace qv::server::http
