#pragma once
#include <QFuture>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace qv {

class TokenStore;
struct RequestOptions;

// What carries the requests of a ServiceClient: the HTTP stack, in a module of its own (see
// app/Modules.h) so that a start does not load the network libraries before the first paint.
class ServiceTransport {
public:
    virtual ~ServiceTransport() = default;
    virtual QFuture<QJsonValue> request(const QString& path, const RequestOptions& options) = 0;
    virtual void setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload) = 0;
};

struct RequestOptions {
    QString method = QStringLiteral("GET");
    QByteArray body; // JSON text; empty for reads and deletes
    QMap<QByteArray, QByteArray> headers; // each replaces a default of the same name
    // How long the transfer may take; zero picks the client's default (longer for large bodies).
    std::chrono::milliseconds timeout{0};
    // Goes on the client's one pipelined connection, after the pipelined requests before it and
    // before their answers are in; the service answers, and so applies, them in order.
    bool pipelined = false;
};

// The one request layer to the service. Every request goes to the base address followed by a path
// under "/api/"; every POST carries an Idempotency-Key of its own (a header in `options` replaces it). Results arrive on the GUI thread as a QFuture; failures are ApiError. Bind the
// continuations to the screen that asked (`.then(this, …)`, `.onFailed(this, …)`), so that answers
// for a closed screen are dropped.
//
// The program has one client; resource modules reach it through serviceRequest().
class ServiceClient : public QObject {
    Q_OBJECT
public:
    // Becomes the program's current client while it lives.
    ServiceClient(QUrl baseUrl, TokenStore& tokens, QObject* parent = nullptr);
    ~ServiceClient() override;

    static ServiceClient* current();

    // One request. The answer is the parsed JSON, or an undefined QJsonValue when the answer carries
    // no JSON content type. A transfer that takes longer than its time-out fails with kTimeoutMessage.
    QFuture<QJsonValue> request(const QString& path, const RequestOptions& options = {});

    // Default time-outs: 60 s, and 10 minutes for a body of kUploadBytes or more.
    void setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload);
    static constexpr qsizetype kUploadBytes = 256 * 1024;

private:
    std::unique_ptr<ServiceTransport> m_transport;
    QString m_unavailable; // why there is no transport (an incomplete installation)
};

inline const QString kTimeoutMessage =
    QStringLiteral("The service did not answer in time. Check your connection and try again.");
// What a request says when no connection to the service could be made or kept (refused, reset,
// unknown host, network down) instead of the socket's own words.
inline const QString kUnreachableMessage =
    QStringLiteral("The service is not reachable. Check that it is running and try again.");

// Sends one request through the current client.
QFuture<QJsonValue> serviceRequest(const QString& path, const RequestOptions& options = {});

// A path segment or single-key query value as a URI component: everything but A-Z a-z 0-9 and
// - _ . ! ~ * ' ( ) is percent-escaped from UTF-8 (INV/7 gives INV%2F7).
QString encodeComponent(const QString& value);

// A query of several keys in form encoding, keys in the given order: a space becomes "+", anything
// but letters, digits and * - . _ is percent-escaped. No leading "?".
QString formQuery(const QList<QPair<QString, QString>>& pairs);

// Checks the configured service address: an https:// origin, or http:// on a loopback host (local
// service, tests). Anything else would carry the session token in the clear and is refused with a
// message saying why. Returns the address without a trailing "/", or an empty QUrl.
QUrl checkServiceAddress(const QString& address, QString* error);

} // namespace qv
