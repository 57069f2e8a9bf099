#pragma once
#include "http/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace qv::server::http {

// Gives a listening server a longer accept queue than the library's built-in one.
template <class Base>
class Listening : public Base {
public:
    using Base::Base;
    // Called after binding; listen() again on a listening socket only changes its backlog.
    void raiseBacklog(int backlog) { ::listen(this->svr_sock_, backlog); }
};

struct ConnectionLimits {
    int perAddress = 32; // open connections from one client address; 0: no cap
    int headerSeconds = 10; // from a request's first byte to the end of its headers
    int requestSeconds = 60; // from a request's first byte to the end of its body
    int keepAliveSeconds = 5;
    size_t workers = 64;
    std::chrono::milliseconds refuseAfter{500}; // a connection waiting this long for a worker gets 503
};

// The plain-HTTP server with the connection handling cpp-httplib lacks: each connection is served
// through a socket stream of our own whose reads stop at the request's deadline (the library only
// bounds each single read, so a client trickling bytes could hold a worker for ever), connections
// are counted per client address, and connections that find every worker busy are answered 503
// at once. Parsing stays the library's (process_request).
class GuardedServer : public Listening<httplib::Server> {
public:
    explicit GuardedServer(ConnectionLimits limits);

    // Called from the request hooks on the serving thread.
    static void headersRead(); // the request line and headers are in
    static void requestRead(); // the body is in; the handler runs without a deadline
    static void largeExchange(); // this request moved many megabytes: give freed memory back after it

private:
    bool process_and_close_socket(socket_t sock) override;
    bool serve(socket_t sock);
    bool waitForRequest(socket_t sock, bool first);
    bool admit(const std::string& address);
    void leave(const std::string& address);

    ConnectionLimits m_limits;
    std::atomic<WorkerPool*> m_pool{nullptr};
    std::mutex m_mutex;
    std::map<std::string, int> m_perAddress;
};

} // namespace qv::server::http
