#pragma once
#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <deque>
#include <functional>

class QTcpSocket;
class QTimer;

namespace qv {

// What came back for one request, from either transport of ServiceClient.
struct Arrival {
    int status = 0; // 0: no answer at all
    QByteArray contentType;
    QByteArray menus; // X-Menu-Permissions
    QByteArray body;
    bool timedOut = false;
    bool unreachable = false; // no connection could be made or kept
    QString transportText; // the socket's words for any other failure
};

// One kept-alive HTTP/1.1 connection to the service on which requests follow each other before
// their answers are in; the service answers a connection's requests in order, so they also take
// effect in order. (QNetworkAccessManager pipelines only GETs: POSTs would go out side by side on
// several connections and be served concurrently, in any order.)
//
// Requests whose answer had not begun when the connection closed go out again, once, on a new
// connection with the same bytes: a create's Idempotency-Key makes that safe. A request still
// unanswered at its deadline fails, and so do those queued behind it on the connection.
class Pipeline : public QObject {
public:
    using Done = std::function<void(const Arrival&)>;

    // `base`: the service origin (http or https), optionally with a path prefix.
    explicit Pipeline(QUrl base, QObject* parent = nullptr);
    ~Pipeline() override;

    // `target`: path and query, already encoded. `headers` go out as given, after Host.
    void send(const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
              const QByteArray& body, std::chrono::milliseconds timeout, Done done);

private:
    struct Pending {
        QByteArray wire;
        Done done;
        QDeadlineTimer deadline;
        int sends = 0;
        bool written = false;
    };

    void connectSocket();
    void writeUnsent();
    void readAnswers();
    // Parses one whole answer at the front of m_in; false while it is incomplete.
    bool takeAnswer(Arrival* arrival, bool* closeAfter);
    void connectionLost(bool refused, const QString& why);
    void failAll(const Arrival& arrival);
    void checkDeadline();
    void dropSocket();

    QUrl m_base;
    QByteArray m_host; // the Host header's value
    QTcpSocket* m_socket = nullptr;
    bool m_connected = false;
    bool m_answerBegun = false; // bytes of the front request's answer have arrived
    QByteArray m_in;
    std::deque<Pending> m_pending;
    QTimer* m_deadlineTimer;
};

} // namespace qv
