#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qv::server {
struct ServiceConfig;
}

namespace qv::server::integrations {

// Seals the credentials that users enter (libsodium secretbox, XSalsa20-Poly1305) so that the
// database never holds them in the clear.
class SecretBox {
public:
    // The key of the settings: QUORVIX_SECRET_KEY (64 hex digits or Base64 of 32 bytes), else the
    // key file "secret.key" in the data folder, made (readable by the owner only) on first use.
    // Empty with `error` set when there is neither.
    static std::optional<SecretBox> fromConfig(const ServiceConfig& config, QString* error);
    explicit SecretBox(QByteArray key);

    // Base64 of nonce and ciphertext.
    QString seal(const QString& plain) const;
    // nullopt when the text was not sealed with this key or was altered.
    std::optional<QString> open(const QString& sealed) const;
    // A hash of `data` keyed with this key (BLAKE2b, 32 bytes): kept instead of a text that may hold a
    // credential, it gives nothing away to a reader of the database.
    QByteArray keyedHash(QByteArrayView data) const;

private:
    QByteArray m_key;
};

} // namespace qv::server::integrations
