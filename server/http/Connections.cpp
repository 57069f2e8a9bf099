#include "http/Connections.h"

#include "http/Http.h"

#include <malloc.h>
#include <poll.h>

#include <QJsonObject>

#include <map>
#include <mutex>

namespace qv::server::http {

namespace {

// A worker waits this long for a kept-alive connection's next request before it hands the
// connection to the reactor and takes other work.
constexpr auto kHold = std::chrono::milliseconds(25);

struct Serving {
    DeadlineStream* stream = nullptr;
    Clock::time_point started;
    int requestSeconds = 0;
    bool large = false;
    bool mixedFraming = false; // Content-Length and Transfer-Encoding both given
    bool closeAfter = false;
    bool parsed = false; // the request got past the library's own checks of its line and headers
};
thread_local Serving t_serving;

// A fixed answer for a connection that is not served.
std::string refusal(int status, const char* reason, const char* message)
{
    const std::string body = std::string("{\"message\":\"") + message + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + ' ' + reason
        + "\r\nContent-Type: application/json\r\nRetry-After: 1\r\nConnection: close\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string& busyAnswer()
{
    static const std::string text = refusal(503, "Service Unavailable", "The server is busy. Please try again in a moment.");
    return text;
}

const std::string& tooManyAnswer()
{
    static const std::string text = refusal(429, "Too Many Requests", "Too many connections from your address. Please try again in a moment.");
    return text;
}

// Called by the library once a request's headers are parsed, before anything else reads them.
void takeRequest(httplib::Request& req)
{
    t_serving.parsed = true;
    // Answers are JSON built for the request: Range is ignored, as it may be, and a list of
    // overlapping ranges cannot make a copy of the answer per range.
    req.ranges.clear();
    // With both, the body's end depends on which header a reader believes: whatever follows it on
    // this connection cannot be trusted to be the next request.
    if (req.has_header("Content-Length") && req.has_header("Transfer-Encoding")) {
        t_serving.mixedFraming = true;
        t_serving.closeAfter = true;
        req.headers.erase("Connection");
        req.headers.emplace("Connection", "close"); // the answer says so
    }
}

} // namespace

struct GuardedServer::AddressCounts {
    std::mutex mutex;
    std::map<std::string, int> open;
};

GuardedServer::GuardedServer(ConnectionLimits limits)
    : m_limits(limits)
    , m_reactor([this](std::shared_ptr<Connection> c) {
        if (WorkerPool* pool = m_pool)
            pool->enqueue([this, c = std::move(c)] { serve(c); });
    })
    , m_counts(std::make_shared<AddressCounts>())
{
    new_task_queue = [this] {
        auto* pool = new WorkerPool(std::min<size_t>(8, m_limits.workers), m_limits.workers, m_limits.refuseAfter);
        // Before the pool stops taking jobs: the reactor hands it connections until then.
        pool->onShutdown([this] {
            m_reactor.stop();
            m_pool = nullptr;
        });
        m_pool = pool;
        m_reactor.start();
        return pool;
    };
}

GuardedServer::~GuardedServer() { m_reactor.stop(); }

bool GuardedServer::useTls(const std::string& certChainFile, const std::string& keyFile, std::string* error)
{
    m_tls = serverContext(certChainFile, keyFile, error);
    return m_tls != nullptr;
}

bool GuardedServer::headersRead(httplib::Response& res)
{
    if (t_serving.mixedFraming) {
        setJson(res, 400, messageObject(QStringLiteral("A request may not give both Content-Length and Transfer-Encoding.")));
        return false;
    }
    if (t_serving.stream)
        t_serving.stream->setDeadline(t_serving.started + std::chrono::seconds(t_serving.requestSeconds));
    return true;
}

void GuardedServer::requestRead()
{
    if (t_serving.stream)
        t_serving.stream->clearDeadline();
}

void GuardedServer::largeExchange() { t_serving.large = true; }

bool GuardedServer::admit(Connection& c)
{
    if (m_limits.perAddress <= 0)
        return true;
    {
        std::lock_guard lock(m_counts->mutex);
        int& open = m_counts->open[c.remoteIp()];
        if (open >= m_limits.perAddress)
            return false;
        ++open;
    }
    c.setRelease([counts = m_counts, address = c.remoteIp()] {
        std::lock_guard lock(counts->mutex);
        if (auto it = counts->open.find(address); it != counts->open.end() && --it->second <= 0)
            counts->open.erase(it);
    });
    return true;
}

// A new connection, on a worker (or, with WorkerPool::refusing(), on the thread that refuses).
bool GuardedServer::process_and_close_socket(socket_t sock)
{
    auto c = std::make_shared<Connection>(sock, m_tls.get());
    if (WorkerPool::refusing()) {
        m_reactor.refuse(std::move(c), busyAnswer());
        return false;
    }
    if (!admit(*c)) {
        m_reactor.refuse(std::move(c), tooManyAnswer());
        return false;
    }
    // The handshake and the first request's first byte come within the header time.
    c->idleUntil = Clock::now() + std::chrono::seconds(m_limits.headerSeconds);
    c->requestsLeft = keep_alive_max_count_;
    serve(std::move(c));
    return true;
}

// Serves the requests the connection has, one after another, until it goes idle (then the reactor
// holds it), closes, or fails.
void GuardedServer::serve(std::shared_ptr<Connection> c)
{
    if (WorkerPool::refusing()) {
        m_reactor.refuse(std::move(c), busyAnswer());
        return;
    }
    const auto ms = [](time_t sec, time_t usec) { return static_cast<int>(sec * 1000 + usec / 1000); };
    DeadlineStream stream(*c, ms(read_timeout_sec_, read_timeout_usec_), ms(write_timeout_sec_, write_timeout_usec_));
    for (;;) {
        switch (nextRequest(*c)) {
        case Next::Park:
            m_reactor.park(std::move(c));
            return;
        case Next::Close:
            m_reactor.close(std::move(c));
            return;
        case Next::Drop:
            c->release(); // at once: a copy of c may live on a moment in the pool's job
            return; // closed here: the client has gone, or failed
        case Next::Request:
            break;
        }
        if (c->tls() && !c->handshaken()) {
            int r;
            while ((r = c->handshakeStep()) == 0 && (c->wait(c->idleUntil, 1000) || Clock::now() < c->idleUntil)) {
            }
            if (r <= 0) {
                c->release();
                return; // no TLS session within the header time
            }
            continue;
        }
        const bool last = c->requestsLeft <= 1 || stopping();
        t_serving = Serving{&stream, Clock::now(), m_limits.requestSeconds};
        stream.setDeadline(t_serving.started + std::chrono::seconds(m_limits.headerSeconds));
        bool closed = false;
        bool ok = process_request(stream, last, closed, takeRequest);
        const Serving served = t_serving;
        t_serving = Serving{};
        // A request refused before it was parsed (a bad line or header, 414, 416) may have left a
        // body unread, which must not be taken for the next request.
        const bool ending = !ok || stream.readFailed() || closed || last || served.closeAfter || !served.parsed;
        // The end of the answer is still to be sent: a client that reconnects once it has read it
        // must not find this connection still counted against its address.
        if (ending)
            c->release();
        ok = stream.flush() && ok;
        if (served.large)
            malloc_trim(0); // the request and answer are freed now; glibc would keep their pages
        if (!ok || stream.readFailed())
            return; // nothing more can be read or written, or the request was cut off
        if (ending) {
            m_reactor.close(std::move(c));
            return;
        }
        stream.clearDeadline();
        --c->requestsLeft;
        c->idleUntil = Clock::now() + std::chrono::seconds(m_limits.keepAliveSeconds);
    }
}

// Whether the connection has a request to serve now. A request that has arrived is served, also
// when other connections wait for a worker or the server stops; without one, the worker waits a
// moment and then parks the connection.
GuardedServer::Next GuardedServer::nextRequest(Connection& c)
{
    if (c.buffered())
        return Next::Request;
    const auto holdUntil = Clock::now() + kHold;
    for (;;) {
        const auto now = Clock::now();
        if (stopping()) // one last look: a request already sent is answered (and told the end)
            return (!c.tls() || c.handshaken()) && c.fill() > 0 ? Next::Request : Next::Close;
        if (now >= c.idleUntil)
            return Next::Close;
        if (now >= holdUntil)
            return Next::Park;
        pollfd p{c.fd(), POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::min(holdUntil, c.idleUntil) - now).count()) + 1);
        if (rc < 0 && errno != EINTR)
            return Next::Drop;
        if (rc <= 0)
            continue;
        if (c.tls() && !c.handshaken())
            return Next::Request; // its handshake
        const ssize_t n = c.fill();
        if (n > 0)
            return Next::Request;
        if (n != kAgain)
            return Next::Drop;
        // TLS records without request bytes (a session ticket's acknowledgement and the like)
    }
}

} // namespace qv::server::http
