#pragma once
#include "service/ApiError.h"
#include "service/ServiceClient.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// What resource modules build their operations from: one call, one body builder, one guard for
// answers that only the latest request may apply.
namespace qv::api {

// What an answer without JSON means: an empty object (the usual case), or a failure with
// accounts::kUnexpectedResponse for operations that cannot go on without an answer.
enum class Answer { EmptyWhenAbsent, Required };

// Sends one request through the current client and gives the answer as an object (a JSON answer
// that is not an object, e.g. an array, gives an empty object). Failures are ApiError.
QFuture<QJsonObject> call(const QString& path, const RequestOptions& options = {},
                          Answer absent = Answer::EmptyWhenAbsent);

// A request without a body: "GET", "DELETE", or "PUT" for actions such as …/default.
RequestOptions method(const QString& name);

// A JSON object body whose fields go on the wire in the order they were added (QJsonObject would sort
// them).
class JsonBody {
public:
    JsonBody& add(const QString& key, const QJsonValue& value);
    // The fields of `object` named in `order`, in that order; names the object lacks are left out.
    static JsonBody pick(const QJsonObject& object, const QStringList& order);

    QByteArray text() const;
    RequestOptions request(const QString& method) const;

private:
    QByteArray m_fields;
};

// Applies only the answer of the latest request started through it: a search typed on, a page
// turned, a list reloaded. Answers (and failures) of earlier requests are dropped, and so is every
// answer once the context object is gone. Keep one per list, as a member of the screen.
class LatestAnswer {
public:
    LatestAnswer();

    // Starts a new round with `future`; `apply(const T&)` or `fail(const ApiError&)` runs on the
    // context's thread when it is still the latest round.
    template <typename T, typename Apply, typename Fail>
    void run(QObject* context, QFuture<T> future, Apply apply, Fail fail)
    {
        const quint64 round = ++*m_round;
        const std::shared_ptr<quint64> latest = m_round;
        future
            .then(context, [latest, round, apply](const T& value) {
                if (*latest == round)
                    apply(value);
            })
            .onFailed(context, [latest, round, fail](const ApiError& error) {
                if (*latest == round)
                    fail(error);
            });
    }

    // Drops the answer of the request in flight, if any.
    void cancel() { ++*m_round; }

private:
    std::shared_ptr<quint64> m_round;
};

} // namespace qv::api
