#pragma once
#include <QUrl>

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

// A small HTTP server on 127.0.0.1 that gives the odd answers a real service rarely does (an HTML
// 500, JSON without a message, 200 without JSON, unparseable JSON …, by path). /api/echo reports what
// it received; POST /api/auth/login issues "t-<identifier>" ("wrong" is refused, "slow" answers late,
// "nouser" answers without a user); POST /api/auth/register answers with the JSON text given as
// fullName; POST /api/auth/logout records its Authorization header and answers 404.
class OddServer {
public:
    OddServer();
    ~OddServer();
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    std::vector<std::string> logouts()
    {
        std::lock_guard lock(m_mutex);
        return m_logouts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_logouts;
    httplib::Server m_http;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace qv::test
