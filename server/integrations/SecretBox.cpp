/*
 * Encrypts, decrypts and hashes with one 32-byte key held for the life of the object. fromConfig
 * is the way in: it initialises libsodium, takes the key from the settings or else from the key
 * file, and reports through `error` why there is none. Texts sealed under one key cannot be opened
 * with another, so a key source that is present but unreadable is an error and is not replaced by
 * a new key.
 */
#include "integrations/SecretBox.h"

#include "Service.h"
#include "files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace qv::server::integrations {

namespace {

void ensureSodium()
{
    // Runs once, even with several threads arriving together. The result is kept, so after a
    // failure each later call throws too.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

QByteArray keyFromText(const QString& text)
{
    const QByteArray t = text.trimmed().toLatin1();
    // 64 hex digits are also valid Base64, but for 48 bytes, so the length settles which form is
    // meant.
    if (t.size() == 2 * crypto_secretbox_KEYBYTES) {
        const QByteArray hex = QByteArray::fromHex(t);
        // fromHex skips characters that are not hex digits; turning the bytes back into text and
        // comparing catches that.
        if (hex.size() == crypto_secretbox_KEYBYTES && hex.toHex() == t.toLower())
            return hex;
    }
    const auto decoded = QByteArray::fromBase64Encoding(t);
    // 32 bytes make 44 Base64 characters with padding; another decoded length is no key.
    if (decoded && decoded.decoded.size() == crypto_secretbox_KEYBYTES)
        return decoded.decoded;
    return {};
}

// Reads the data folder's key file, or makes it (0600) when there is none yet.
QByteArray keyFile(const QString& dataDir, QString* error)
{
    static std::mutex mutex;
    // Without the lock two threads could each make a key on first use, and one would go on sealing
    // with a key that is no longer on disk.
    std::lock_guard lock(mutex);
    const QString path = QDir(dataDir).filePath(QStringLiteral("secret.key"));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray key = keyFromText(QString::fromLatin1(existing.readAll()));
        // The file is left as it is: overwriting it would make everything sealed with the old key
        // unreadable.
        if (key.isEmpty())
            *error = QStringLiteral("the key file %1 does not hold a key").arg(path);
        return key;
    }
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    files::makePrivateFolder(dataDir);
    QSaveFile file(path);
    // The permissions are set before the key is written, so it does not lie in a more widely
    // readable file. QSaveFile puts the file in place only at commit, so a failure before that
    // leaves no half-written key.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(key.toHex()) != 2 * key.size() || !file.commit()) {
        *error = QStringLiteral("the key file %1 could not be written").arg(path);
        return {};
    }
    return key;
}

} // namespace

std::optional<SecretBox> SecretBox::fromConfig(const ServiceConfig& config, QString* error)
{
    ensureSodium();
    // A configured key wins over the file, and a malformed one does not fall back to it.
    if (!config.secretKey.trimmed().isEmpty()) {
        const QByteArray key = keyFromText(config.secretKey);
        if (key.isEmpty()) {
            *error = QStringLiteral("QUORVIX_SECRET_KEY must be 64 hex digits or the Base64 of 32 bytes");
            return std::nullopt;
        }
        return SecretBox(key);
    }
    if (config.dataDir.isEmpty()) {
        *error = QStringLiteral("set QUORVIX_SECRET_KEY to store GSP passwords");
        return std::nullopt;
    }
    const QByteArray key = keyFile(config.dataDir, error);
    if (key.isEmpty())
        return std::nullopt;
    return SecretBox(key);
}

QByteArray SecretBox::keyedHash(QByteArrayView data) const
{
    QByteArray out(crypto_generichash_BYTES, Qt::Uninitialized);
    // No nonce goes in, so equal data gives equal hashes under one key and can be compared.
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(out.size()),
                       reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long long>(data.size()),
                       reinterpret_cast<const unsigned char*>(m_key.constData()), static_cast<size_t>(m_key.size()));
    return out;
}

// The length is not checked here, yet libsodium reads 32 bytes from the key: pass exactly that
// many, after sodium_init has run.
SecretBox::SecretBox(QByteArray key)
    : m_key(std::move(key))
{
}

QString SecretBox::seal(const QString& plain) const
{
    const QByteArray message = plain.toUtf8();
    // Nonce (24 bytes), authentication tag (16), then the ciphertext, as long as the text. "abc"
    // takes 43 bytes, or 60 Base64 characters.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A fresh nonce for each call is a must with this cipher; it also makes the same text seal
    // differently each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, reinterpret_cast<const unsigned char*>(m_key.constData()));
    return QString::fromLatin1(out.toBase64());
}

std::optional<QString> SecretBox::open(const QString& sealed) const
{
    const QByteArray box = QByteArray::fromBase64(sealed.toLatin1());
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size below from going negative. Exactly 40 bytes is a sealed empty text, which
    // opens as an empty string and not as nullopt.
    if (box.size() < overhead)
        return std::nullopt;
    QByteArray plain(box.size() - overhead, Qt::Uninitialized);
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // The tag is checked before anything is decrypted, so a wrong key or a changed byte fails
    // here.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(m_key.constData()))
        != 0)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace qv::server::integrations
