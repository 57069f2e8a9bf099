#pragma once
#include "service/ApiError.h"

#include <QFuture>
#include <QHostAddress>
#include <QJsonValue>
#include <QString>
#include <QTcpServer>
#include <QTest>

#include <type_traits>

namespace qv::test {

// Waits for a future and returns its value, or the ApiError message prefixed with "ERR:".
template <typename T>
QString outcome(QFuture<T> future, T* value = nullptr)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return QStringLiteral("TIMEOUT");
    try {
        if constexpr (!std::is_void_v<T>) {
            T v = future.result();
            if (value)
                *value = v;
        } else {
            future.waitForFinished();
        }
        return QStringLiteral("OK");
    } catch (const ApiError& e) {
        return QStringLiteral("ERR:") + e.message();
    }
}

// The status of a finished future's ApiError; -1 when it did not fail.
inline int statusOf(QFuture<QJsonValue> finished)
{
    try {
        finished.result();
    } catch (const ApiError& e) {
        return e.status();
    }
    return -1;
}

inline int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort(); // closed again when s goes away
}

} // namespace qv::test
