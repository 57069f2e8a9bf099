/*
 * Puts one interface over plain and TLS sockets, both non-blocking, and builds a blocking stream
 * with time limits on it. Connection's reads and writes give a byte count, -1 on failure, or
 * kAgain after noting in m_events which readiness to wait for; a read gives 0 at the end of input.
 * Input passes through one buffer that fill() loads and take() empties. A TLS connection must
 * complete handshakeStep() before it carries data. DeadlineStream gathers small writes, so flush()
 * must follow the last one.
 */
#include "http/Transport.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qv::server::http {

namespace {

// A TLS record holds at most 16 KiB, and a request's headers fit in one read of this size.
constexpr size_t kBufferBytes = 16 * 1024;
// Answers are gathered up to this size before they are sent.
constexpr size_t kOutBytes = 16 * 1024;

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

// Gives poll() at most maxMs: 1500 ms left with maxMs 5000 gives 1500, a past deadline gives 0,
// and time_point::max() means no deadline.
int msUntil(Clock::time_point deadline, int maxMs)
{
    if (deadline == Clock::time_point::max())
        return maxMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, maxMs));
}

} // namespace

Connection::Connection(int fd, ssl_ctx_st* tls)
    : m_fd(fd)
    , m_tls(tls != nullptr)
{
    ::fcntl(m_fd, F_SETFL, O_NONBLOCK); // an accepted socket has no other status flags
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, len, m_remoteIp, m_remotePort);
    // getpeername() stored the real address length here; getsockname() needs the full capacity
    // again.
    len = sizeof addr;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        addressOf(addr, len, m_localIp, m_localPort);
    if (tls) {
        m_ssl = SSL_new(tls);
        if (m_ssl)
            SSL_set_fd(m_ssl, m_fd);
        m_broken = !m_ssl; // every step then fails: the connection is dropped, never served in the clear
    }
}

Connection::~Connection()
{
    release();
    if (m_ssl)
        SSL_free(m_ssl);
    ::close(m_fd);
}

void Connection::release()
{
    // Moved out and cleared before the call, so the callback runs at most once, even if it leads
    // back here.
    if (auto r = std::move(m_release)) {
        m_release = nullptr;
        r();
    }
}

// The result of a TLS call that did not succeed.
ssize_t Connection::failed(int sslResult)
{
    // TLS may need to write in order to read, or the reverse, so the direction comes from OpenSSL
    // and not from the call made. After a fatal error, m_broken stops further TLS calls.
    switch (SSL_get_error(m_ssl, sslResult)) {
    case SSL_ERROR_WANT_READ:
        m_events = POLLIN;
        return kAgain;
    case SSL_ERROR_WANT_WRITE:
        m_events = POLLOUT;
        return kAgain;
    case SSL_ERROR_ZERO_RETURN:
        return 0;
    default:
        m_broken = true;
        ERR_clear_error();
        return -1;
    }
}

int Connection::handshakeStep()
{
    if (m_handshaken)
        return 1;
    if (!m_ssl || m_broken)
        return -1;
    // SSL_get_error() also looks at this thread's error queue, where an entry left by another
    // connection could turn a plain retry into a failure.
    ERR_clear_error();
    const int rc = SSL_accept(m_ssl);
    if (rc == 1) {
        m_handshaken = true;
        return 1;
    }
    return failed(rc) == kAgain ? 0 : -1;
}

template <typename Call>
ssize_t Connection::plainCall(short waitFor, Call call)
{
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        m_events = waitFor;
        return kAgain;
    }
    return n;
}

// Moves unread bytes to the front to make room: with m_begin 100 and m_end 300, 200 bytes move and
// 16184 are free.
ssize_t Connection::fill()
{
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferBytes);
    if (m_begin > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    char* at = m_buffer.get() + m_end;
    const size_t room = kBufferBytes - m_end;
    if (room == 0)
        return kAgain; // callers take from a full buffer before they fill it
    ssize_t n;
    if (m_tls) {
        if (m_broken || !m_handshaken)
            return -1;
        ERR_clear_error();
        size_t got = 0;
        const int rc = SSL_read_ex(m_ssl, at, room, &got);
        n = rc == 1 ? static_cast<ssize_t>(got) : failed(rc);
    } else {
        n = plainCall(POLLIN, [&] { return ::recv(m_fd, at, room, 0); });
    }
    if (n > 0)
        m_end += static_cast<size_t>(n);
    return n;
}

// OpenSSL may hold decrypted bytes that polling the socket would not show.
bool Connection::buffered() const { return m_begin < m_end || (m_ssl && m_handshaken && SSL_pending(m_ssl) > 0); }

size_t Connection::take(char* out, size_t n)
{
    const size_t k = std::min(n, m_end - m_begin);
    std::memcpy(out, m_buffer.get() + m_begin, k);
    m_begin += k;
    return k;
}

// May send fewer than n bytes. After kAgain the caller must offer the same bytes again, because
// OpenSSL may already have encrypted them into a pending record.
ssize_t Connection::writeSome(const char* data, size_t n)
{
    if (m_tls) {
        if (m_broken || !m_handshaken)
            return -1;
        ERR_clear_error();
        size_t written = 0;
        const int rc = SSL_write_ex(m_ssl, data, n, &written);
        if (rc == 1)
            return static_cast<ssize_t>(written);
        const ssize_t r = failed(rc);
        return r == 0 ? -1 : r;
    }
    return plainCall(POLLOUT, [&] { return ::send(m_fd, data, n, MSG_NOSIGNAL); });
}

// On a plain socket both parts go out in one system call, and the count may reach into the second.
// TLS sends from the first part only.
ssize_t Connection::writeSome(const char* first, size_t firstBytes, const char* second, size_t secondBytes)
{
    if (m_tls)
        return writeSome(first, firstBytes);
    iovec parts[2] = {{const_cast<char*>(first), firstBytes}, {const_cast<char*>(second), secondBytes}};
    msghdr msg{};
    msg.msg_iov = parts;
    msg.msg_iovlen = 2;
    return plainCall(POLLOUT, [&] { return ::sendmsg(m_fd, &msg, MSG_NOSIGNAL); });
}

// An error or hang-up on the socket also counts as ready; the next read or write reports it.
bool Connection::wait(Clock::time_point deadline, int maxMs) const
{
    pollfd p{m_fd, m_events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, msUntil(deadline, maxMs));
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Gives the 16 KiB buffer back when it is empty: 1000 idle connections would otherwise hold about
// 16 MB. fill() allocates it again.
void Connection::trim()
{
    if (m_begin == m_end) {
        m_buffer.reset();
        m_begin = m_end = 0;
    }
}

// Sends close_notify without waiting for the client's, then ends only the sending side, so the
// reactor can still read. A broken session is skipped, since SSL_shutdown() must not follow a
// fatal error.
void Connection::shutdownWrite()
{
    if (m_ssl && m_handshaken && !m_broken) {
        ERR_clear_error();
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
    ::shutdown(m_fd, SHUT_WR);
}

// ---- stream ----

DeadlineStream::DeadlineStream(Connection& c, int readTimeoutMs, int writeTimeoutMs)
    : m_c(c)
    , m_readMs(readTimeoutMs)
    , m_writeMs(writeTimeoutMs)
{
    m_out.reserve(kOutBytes);
}

int DeadlineStream::readWaitMs() const { return msUntil(m_deadline, m_readMs); }

bool DeadlineStream::is_readable() const
{
    if (m_c.buffered())
        return true;
    // Only httplib's keep-alive loop asks this, which this server does not run; a plain poll will do.
    pollfd p{m_c.fd(), POLLIN, 0};
    return ::poll(&p, 1, readWaitMs()) > 0;
}

ssize_t DeadlineStream::read(char* ptr, size_t size)
{
    if (size == 0)
        return 0;
    // The deadline is also tested by itself: a wait of 0 ms still succeeds when bytes are there,
    // so a TLS record arriving in trickles could otherwise hold the read past it.
    while (!m_c.hasBytes()) {
        const ssize_t n = m_c.fill();
        if (n > 0)
            break;
        // An answer the client waits for before it sends more (100 Continue) goes out first.
        const bool ready = n == kAgain && flush() && (m_deadline == Clock::time_point::max() || Clock::now() < m_deadline)
            && m_c.wait(m_deadline, m_readMs);
        if (!ready) {
            m_readFailed = true;
            return n == 0 ? 0 : -1;
        }
    }
    return static_cast<ssize_t>(m_c.take(ptr, size));
}

ssize_t DeadlineStream::write(const char* ptr, size_t size)
{
    if (m_failed)
        return -1;
    // With 200 bytes gathered, a 20000-byte body goes out directly behind them; with 16300
    // gathered, a 500-byte piece first flushes them and is then gathered itself.
    if (m_out.size() + size > kOutBytes) {
        if (size >= kOutBytes) // a large body: out with the headers gathered before it
            return writeAfterGathered(ptr, size) ? static_cast<ssize_t>(size) : -1;
        if (!flush())
            return -1;
    }
    m_out.append(ptr, size);
    return static_cast<ssize_t>(size);
}

bool DeadlineStream::flush()
{
    if (m_out.empty())
        return !m_failed;
    const bool ok = writeAll(m_out.data(), m_out.size());
    m_out.clear();
    return ok;
}

// m_writeMs limits each wait, not the whole answer, so a slow client that keeps taking bytes is
// served to the end. The read deadline plays no part.
bool DeadlineStream::writeAll(const char* data, size_t n)
{
    while (n > 0 && !m_failed) {
        const ssize_t w = m_c.writeSome(data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<size_t>(w);
        } else if (w != kAgain || !m_c.wait(Clock::time_point::max(), m_writeMs)) {
            m_failed = true;
        }
    }
    return !m_failed;
}

bool DeadlineStream::writeAfterGathered(const char* data, size_t n)
{
    size_t sent = 0; // of the gathered bytes
    while (sent < m_out.size() && !m_failed) {
        const ssize_t w = m_c.writeSome(m_out.data() + sent, m_out.size() - sent, data, n);
        if (w > 0) {
            sent += static_cast<size_t>(w);
        } else if (w != kAgain || !m_c.wait(Clock::time_point::max(), m_writeMs)) {
            m_failed = true;
        }
    }
    // If 5000 bytes went out with 200 gathered, 4800 of them were data, and writeAll() goes on
    // from there. Under TLS this is 0.
    const size_t ofData = sent - std::min(sent, m_out.size());
    m_out.clear();
    return !m_failed && writeAll(data + ofData, n - ofData);
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    ip = m_c.remoteIp();
    port = m_c.remotePort();
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    ip = m_c.localIp();
    port = m_c.localPort();
}

} // namespace qv::server::http
