#pragma once
#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace qv::server::http {

using Clock = std::chrono::steady_clock;

// What readSome/fill/writeSome answer when they would have to wait; events() says for what.
constexpr ssize_t kAgain = -2;

// One accepted connection, plain or TLS, on a non-blocking socket, with the bytes read from it and
// not yet parsed. It moves between a worker (while a request is served), the reactor (while idle or
// closing) and the pool's queue; one thread at a time uses it.
class Connection {
public:
    // Takes the socket; `tls` null for plain HTTP.
    Connection(int fd, ssl_ctx_st* tls);
    ~Connection(); // closes at once
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return m_fd; }
    bool tls() const { return m_tls; }
    bool handshaken() const { return m_handshaken; }
    const std::string& remoteIp() const { return m_remoteIp; }
    int remotePort() const { return m_remotePort; }
    const std::string& localIp() const { return m_localIp; }
    int localPort() const { return m_localPort; }

    // One step of the TLS handshake: 1 done, 0 to go on once events() are ready, -1 failed.
    int handshakeStep();
    // Reads what has arrived into the buffer, without waiting: the count of bytes added, 0 at the
    // end of the stream, -1 on failure, kAgain when nothing (no request bytes) is there yet.
    ssize_t fill();
    // Bytes read and not yet taken: in our buffer, or decrypted and waiting in the TLS session.
    bool buffered() const;
    bool hasBytes() const { return m_begin < m_end; }
    size_t take(char* out, size_t n);
    // Writes without waiting: the count written, -1 on failure, kAgain when the socket is full.
    ssize_t writeSome(const char* data, size_t n);
    // The same for two pieces sent as one (a plain socket takes both in one call; TLS the first).
    ssize_t writeSome(const char* first, size_t firstBytes, const char* second, size_t secondBytes);
    // POLLIN or POLLOUT: what the last kAgain (or handshake step 0) waits for.
    short events() const { return m_events; }
    // Waits until events() are ready, at most until `deadline` and `maxMs`; true when ready.
    bool wait(Clock::time_point deadline, int maxMs) const;
    // Frees the read buffer when it holds nothing (idle connections keep none).
    void trim();
    // Ends the TLS session (close_notify) and then our side of the TCP stream; without waiting.
    void shutdownWrite();

    // Called once, when the connection stops counting as open (closed, or left to close on its own).
    void setRelease(std::function<void()> release) { m_release = std::move(release); }
    void release();

    // Serving state, kept while the connection waits between requests.
    Clock::time_point idleUntil; // its next request must start before then
    size_t requestsLeft = 0;

private:
    ssize_t failed(int sslResult);
    // A call on the plain socket, made again when a signal interrupts it: its result, or kAgain
    // (waiting for `waitFor`) when it would block.
    template <typename Call>
    ssize_t plainCall(short waitFor, Call call);

    int m_fd;
    bool m_tls;
    ssl_st* m_ssl = nullptr;
    bool m_handshaken = false;
    bool m_broken = false; // a TLS failure: no close_notify may follow
    short m_events = 0;
    std::unique_ptr<char[]> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
    std::string m_remoteIp;
    std::string m_localIp;
    int m_remotePort = 0;
    int m_localPort = 0;
    std::function<void()> m_release;
};

// A connection as cpp-httplib reads and writes it. Reads are served from the connection's buffer,
// which each socket read fills as far as it can, and end at the request's deadline; writes are
// gathered and sent in one go when the answer is complete (flush) or the buffer is full.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(Connection& c, int readTimeoutMs, int writeTimeoutMs);
    void setDeadline(Clock::time_point at) { m_deadline = at; }
    void clearDeadline() { m_deadline = Clock::time_point::max(); }
    // Sends what has been written; false when that failed.
    bool flush();
    // A read failed (deadline, timeout, error, or the stream ended inside a request): what follows
    // on the connection is not a request.
    bool readFailed() const { return m_readFailed; }

    bool is_readable() const override;
    bool is_writable() const override { return !m_failed; }
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_c.fd(); }

private:
    bool writeAll(const char* data, size_t n);
    // The gathered bytes and then `data`, in as few sends as the socket takes.
    bool writeAfterGathered(const char* data, size_t n);
    int readWaitMs() const;

    Connection& m_c;
    int m_readMs;
    int m_writeMs;
    Clock::time_point m_deadline = Clock::time_point::max();
    std::string m_out;
    bool m_failed = false;
    bool m_readFailed = false;
};

} // namespace qv::server::http
