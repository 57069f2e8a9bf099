#include "http/Tls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace qv::server::http {

namespace {

// TLS 1.2: forward-secret key exchange, authenticated encryption; AES-GCM first (hardware), then
// ChaCha20 for clients without it.
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";
// TLS 1.3 suites are all AEAD with (EC)DHE; this fixes their order.
constexpr const char* kTls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kGroups = "X25519:P-256:P-384";

std::string lastError(const char* what)
{
    char text[256] = {};
    const unsigned long e = ERR_get_error();
    if (e)
        ERR_error_string_n(e, text, sizeof text);
    ERR_clear_error();
    return e ? std::string(what) + ": " + text : std::string(what);
}

} // namespace

void TlsContextFree::operator()(ssl_ctx_st* ctx) const { SSL_CTX_free(ctx); }

TlsContext serverContext(const std::string& certChainFile, const std::string& keyFile, std::string* error)
{
    auto fail = [&](const char* what) {
        if (error)
            *error = lastError(what);
        return TlsContext();
    };
    TlsContext ctx(SSL_CTX_new(TLS_server_method()));
    if (!ctx)
        return fail("cannot create a TLS context");
    SSL_CTX* c = ctx.get();
    if (!SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION) || !SSL_CTX_set_max_proto_version(c, TLS1_3_VERSION)
        || !SSL_CTX_set_cipher_list(c, kTls12Ciphers) || !SSL_CTX_set_ciphersuites(c, kTls13Suites)
        || !SSL_CTX_set1_groups_list(c, kGroups))
        return fail("cannot set the TLS protocols and ciphers");
    // A client that drops the connection without close_notify has ended it, as with plain TCP.
    SSL_CTX_set_options(c, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION
                               | SSL_OP_IGNORE_UNEXPECTED_EOF);
    // Idle connections give their record buffers back; writes may be partial and resumed.
    SSL_CTX_set_mode(c, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(c, certChainFile.c_str()) != 1)
        return fail("cannot read the TLS certificate chain");
    if (SSL_CTX_use_PrivateKey_file(c, keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        return fail("cannot read the TLS private key");
    if (SSL_CTX_check_private_key(c) != 1)
        return fail("the TLS private key does not belong to the certificate");
    return ctx;
}

} // namespace qv::server::http
