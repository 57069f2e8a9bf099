#include "http/Connections.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qv::server::http {

namespace {

using Clock = std::chrono::steady_clock;

// Waits for the socket to become readable or writable; > 0 when it did.
int waitFor(socket_t sock, short events, int timeoutMs)
{
    pollfd p{sock, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, std::max(0, timeoutMs));
    } while (rc < 0 && errno == EINTR);
    return rc;
}

void addressOf(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port)
{
    char host[NI_MAXHOST];
    char serv[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV)
        == 0) {
        ip = host;
        port = std::atoi(serv);
    }
}

// The connection's socket as cpp-httplib reads and writes it. Reads end at the deadline.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs)
        : m_sock(sock)
        , m_readMs(readTimeoutMs)
        , m_writeMs(writeTimeoutMs)
    {
    }
    void setDeadline(Clock::time_point at) { m_deadline = at; }
    void clearDeadline() { m_deadline = Clock::time_point::max(); }
    Clock::time_point deadline() const { return m_deadline; }

    bool is_readable() const override { return waitFor(m_sock, POLLIN, readWait()) > 0; }
    bool is_writable() const override { return waitFor(m_sock, POLLOUT, m_writeMs) > 0; }
    ssize_t read(char* ptr, size_t size) override
    {
        if (!is_readable())
            return -1;
        ssize_t n;
        do {
            n = ::recv(m_sock, ptr, size, 0);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            addressOf(addr, len, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            addressOf(addr, len, ip, port);
    }
    socket_t socket() const override { return m_sock; }

private:
    int readWait() const
    {
        if (m_deadline == Clock::time_point::max())
            return m_readMs;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, m_readMs));
    }

    socket_t m_sock;
    int m_readMs;
    int m_writeMs;
    Clock::time_point m_deadline = Clock::time_point::max();
};

struct Serving {
    DeadlineStream* stream = nullptr;
    Clock::time_point started;
    int requestSeconds = 0;
    bool large = false;
};
thread_local Serving t_serving;

// A fixed answer for a connection that is not served, written without reading the request.
void refuse(socket_t sock, int status, const char* reason, const char* message)
{
    const std::string body = std::string("{\"message\":\"") + message + "\"}";
    const std::string text = "HTTP/1.1 " + std::to_string(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nRetry-After: 1\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)::send(sock, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(sock, SHUT_WR);
    // What the client has sent already is read away, so that closing does not reset the
    // connection before it reads the answer.
    char sink[16384];
    for (int i = 0; i < 8 && ::recv(sock, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(sock);
}

} // namespace

GuardedServer::GuardedServer(ConnectionLimits limits)
    : m_limits(limits)
{
    new_task_queue = [this] {
        auto* pool = new WorkerPool(std::min<size_t>(8, m_limits.workers), m_limits.workers, m_limits.refuseAfter);
        m_pool = pool;
        return pool;
    };
}

void GuardedServer::headersRead()
{
    if (t_serving.stream)
        t_serving.stream->setDeadline(t_serving.started + std::chrono::seconds(t_serving.requestSeconds));
}

void GuardedServer::requestRead()
{
    if (t_serving.stream)
        t_serving.stream->clearDeadline();
}

void GuardedServer::largeExchange() { t_serving.large = true; }

bool GuardedServer::admit(const std::string& address)
{
    if (m_limits.perAddress <= 0)
        return true;
    std::lock_guard lock(m_mutex);
    int& open = m_perAddress[address];
    if (open >= m_limits.perAddress)
        return false;
    ++open;
    return true;
}

void GuardedServer::leave(const std::string& address)
{
    if (m_limits.perAddress <= 0)
        return;
    std::lock_guard lock(m_mutex);
    if (auto it = m_perAddress.find(address); it != m_perAddress.end() && --it->second <= 0)
        m_perAddress.erase(it);
}

bool GuardedServer::process_and_close_socket(socket_t sock)
{
    if (WorkerPool::refusing()) {
        refuse(sock, 503, "Service Unavailable", "The server is busy. Please try again in a moment.");
        return false;
    }
    std::string address;
    int port = 0;
    DeadlineStream(sock, 0, 0).get_remote_ip_and_port(address, port);
    if (!admit(address)) {
        refuse(sock, 429, "Too Many Requests", "Too many connections from your address. Please try again in a moment.");
        return false;
    }
    const bool ok = serve(sock);
    leave(address);
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

// Kept-alive requests on one connection, each read under its deadline.
bool GuardedServer::serve(socket_t sock)
{
    const auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    DeadlineStream stream(sock, ms(read_timeout_sec_, read_timeout_usec_), ms(write_timeout_sec_, write_timeout_usec_));
    bool ok = false;
    for (size_t left = keep_alive_max_count_; left > 0 && waitForRequest(sock, left == keep_alive_max_count_); --left) {
        t_serving = Serving{&stream, Clock::now(), m_limits.requestSeconds, false};
        stream.setDeadline(t_serving.started + std::chrono::seconds(m_limits.headerSeconds));
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        const bool large = t_serving.large;
        t_serving = Serving{};
        if (large)
            malloc_trim(0); // the request and answer are freed now; glibc would keep their pages
        if (!ok || closed)
            break;
    }
    return ok;
}

// Waits for the next request's first byte. An idle kept-alive connection lets its worker go as
// soon as other connections wait for one, and every connection ends when the server stops.
bool GuardedServer::waitForRequest(socket_t sock, bool first)
{
    const auto until = Clock::now() + std::chrono::seconds(first ? m_limits.headerSeconds : m_limits.keepAliveSeconds);
    for (;;) {
        if (svr_sock_ == INVALID_SOCKET)
            return false;
        if (!first) {
            WorkerPool* pool = m_pool;
            if (pool && pool->congested())
                return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        const int rc = waitFor(sock, POLLIN, static_cast<int>(std::min<long long>(left, 50)));
        if (rc != 0)
            return rc > 0;
    }
}

} // namespace qv::server::http
