#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace qv::test {

// A GST Suvidha Provider on 127.0.0.1 (a free port) answering e-way bill generation and cancelling
// like a real one. POST <path()> takes the portal's generate request, POST <cancelPath()> its cancel
// request; each checks its field names, types and codes (a request that breaks them is refused with
// HTTP 400 and the problems), and answers as set: with a new e-way bill number or the cancellation
// time, with the portal's refusal, or only after a delay.
class FakeGsp {
public:
    enum class Mode { Success, Refuse, Slow };

    FakeGsp();
    ~FakeGsp();
    FakeGsp(const FakeGsp&) = delete;
    FakeGsp& operator=(const FakeGsp&) = delete;

    QString baseUrl() const; // http://127.0.0.1:PORT
    static QString path() { return QStringLiteral("/ewaybillapi/v1.03/ewayapi/genewaybill"); }
    static QString cancelPath() { return QStringLiteral("/ewaybillapi/v1.03/ewayapi/canewb"); }

    void setMode(Mode mode) { m_mode = mode; }
    void setSlowSeconds(int s) { m_slowSeconds = s; }
    // The validity the next bills get ("dd/MM/yyyy hh:mm:ss AP"); a day from now by default.
    void setValidUpto(const QString& text);

    struct Call {
        QJsonObject body;
        QString gstin, username, password; // the credential headers
        QStringList problems; // what broke the portal's rules; empty when the request was sound
    };
    int calls() const { return m_calls; } // generate requests
    Call lastCall() const;
    int cancelCalls() const { return m_cancelCalls; }
    Call lastCancel() const;

    // The portal's rules for a generate request; empty when it keeps them.
    static QStringList check(const QJsonObject& request);
    // The portal's rules for a cancel request.
    static QStringList checkCancel(const QJsonObject& request);

private:
    std::unique_ptr<httplib::Server> m_http;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<Mode> m_mode{Mode::Success};
    std::atomic<int> m_slowSeconds{3};
    std::atomic<int> m_calls{0};
    std::atomic<int> m_cancelCalls{0};
    mutable std::mutex m_mutex;
    QString m_validUpto;
    Call m_last;
    Call m_lastCancel;
};

} // namespace qv::test
