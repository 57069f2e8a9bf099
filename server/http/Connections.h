#pragma once
#include "http/Reactor.h"
#include "http/Tls.h"
#include "http/WorkerPool.h"

#include <httplib.h>

#include <atomic>
#include <memory>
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

// The HTTP (or HTTPS) server with the connection handling cpp-httplib lacks. Each connection is
// served through a stream of our own whose reads are buffered and stop at the request's deadline
// (the library bounds only each single read, so a client trickling bytes could hold a worker for
// ever). A worker serves a connection only while it has a request: between requests it waits on
// the reactor, so idle kept-alive connections cannot starve the pool. Connections are counted per
// client address, and those that find every worker busy are answered 503 at once. Parsing stays
// the library's (process_request).
class GuardedServer : public Listening<httplib::Server> {
public:
    explicit GuardedServer(ConnectionLimits limits);
    ~GuardedServer() override;

    // Serves HTTPS with this certificate chain and key; false, with the reason, when they cannot
    // be used. Call before listening.
    bool useTls(const std::string& certChainFile, const std::string& keyFile, std::string* error);
    bool is_valid() const override { return true; }

    // Called from the request hooks on the serving thread.
    // The request line and headers are in. False when the request has been answered already
    // (into `res`) and must not be routed.
    static bool headersRead(httplib::Response& res);
    static void requestRead(); // the body is in; the handler runs without a deadline
    static void largeExchange(); // this request moved many megabytes: give freed memory back after it

private:
    enum class Next { Request, Park, Close, Drop };

    bool process_and_close_socket(socket_t sock) override;
    void serve(std::shared_ptr<Connection> c);
    Next nextRequest(Connection& c);
    bool stopping() const { return svr_sock_ == INVALID_SOCKET; }
    bool admit(Connection& c);

    ConnectionLimits m_limits;
    TlsContext m_tls;
    Reactor m_reactor;
    std::atomic<WorkerPool*> m_pool{nullptr};
    struct AddressCounts;
    std::shared_ptr<AddressCounts> m_counts; // shared with the connections, which may outlive a stop
};

} // namespace qv::server::http
