/*
 * Drives parked and closing connections from one epoll thread. Other threads come in through
 * park(), refuse() and close(), which build an entry and add() it; from then on the thread alone
 * moves it through its stages, and a parked connection with input leaves through the ready
 * callback. The mutex guards the map, the closing count and the running flag, but is not held for
 * the I/O on an entry. start() must come first: before it, and after stop(), a connection handed
 * in is dropped.
 */
#include "http/Reactor.h"

#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace qv::server::http {

namespace {

// How long a closed connection is read away, and a refused one may take for its handshake too.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr auto kRefusal = std::chrono::seconds(3);
// Past these, connections are closed at once: a flood must not pile up sockets or read for ever.
constexpr size_t kMaxClosing = 4096;
constexpr size_t kMaxDrainBytes = 1024 * 1024;
constexpr auto kScanEvery = std::chrono::milliseconds(100);

uint32_t epollEvents(short pollEvents) { return pollEvents == POLLOUT ? EPOLLOUT : EPOLLIN | EPOLLRDHUP; }

} // namespace

Reactor::Reactor(Ready ready)
    : m_ready(std::move(ready))
{
}

Reactor::~Reactor()
{
    stop();
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wake >= 0)
        ::close(m_wake);
}

void Reactor::start()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    // Both descriptors outlive stop(), so a later start() uses them again.
    if (m_epoll < 0)
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_wake < 0) {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = m_wake;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    }
    m_running = true;
    m_thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "qv-reactor");
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE); // TLS writes go through write(2)
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        run();
    });
}

void Reactor::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
    }
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    // Joined without the mutex, which run() takes once more before it ends.
    if (m_thread.joinable())
        m_thread.join();
}

// Only bytes still in the socket raise an epoll event, so what the connection or OpenSSL already
// holds must be used up before parking. Bytes that reached the socket earlier are reported at
// once, because the watch is level-triggered.
void Reactor::park(std::shared_ptr<Connection> c)
{
    c->trim();
    Entry e;
    e.until = c->idleUntil;
    e.c = std::move(c);
    add(std::move(e));
}

void Reactor::refuse(std::shared_ptr<Connection> c, std::string answer)
{
    Entry e;
    e.stage = c->tls() && !c->handshaken() ? Stage::Handshake : Stage::Send;
    e.answer = std::move(answer);
    // One limit for handshake, sending and draining together; no later stage extends it.
    e.until = Clock::now() + kRefusal;
    e.c = std::move(c);
    e.c->release();
    add(std::move(e));
}

void Reactor::close(std::shared_ptr<Connection> c)
{
    Entry e;
    e.stage = Stage::Goodbye;
    e.until = Clock::now() + kLinger;
    e.c = std::move(c);
    e.c->release();
    add(std::move(e));
}

void Reactor::add(Entry e)
{
    std::unique_lock lock(m_mutex);
    const bool closing = e.stage != Stage::Parked;
    if (!m_running || (closing && m_closing >= kMaxClosing)) {
        lock.unlock();
        return; // e's connection closes as it goes out of scope
    }
    const int fd = e.c->fd();
    // A closing connection starts with EPOLLOUT: a writable socket makes the next wait return at
    // once, and the thread then takes the first step.
    e.watching = closing ? EPOLLIN | EPOLLOUT : EPOLLIN | EPOLLRDHUP;
    epoll_event ev{};
    ev.events = e.watching;
    ev.data.fd = fd;
    auto [it, inserted] = m_entries.emplace(fd, std::move(e));
    if (!inserted || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
        if (inserted)
            m_entries.erase(it);
        return;
    }
    if (closing)
        ++m_closing;
}

// With level-triggered events, EPOLLOUT left on while waiting for input would wake the thread over
// and over. An unchanged mask costs no system call.
void Reactor::watch(Entry& e, uint32_t events)
{
    if (events == e.watching)
        return;
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = e.c->fd();
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, e.c->fd(), &ev);
    e.watching = events;
}

void Reactor::remove(int fd)
{
    std::shared_ptr<Connection> c;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(fd);
        if (it == m_entries.end())
            return;
        if (it->second.stage != Stage::Parked)
            --m_closing;
        // The entry leaves the map before the socket closes: the system may give the same number
        // out again at once, and add() would then find it taken.
        c = std::move(it->second.c);
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        m_entries.erase(it);
    }
    // c closes here, outside the lock
}

bool Reactor::advance(Entry& e)
{
    Connection& c = *e.c;
    for (;;) {
        switch (e.stage) {
        case Stage::Parked:
            return true;
        case Stage::Handshake: {
            const int r = c.handshakeStep();
            if (r < 0)
                return false;
            if (r == 0) {
                watch(e, epollEvents(c.events()));
                return true;
            }
            e.stage = Stage::Send;
            break;
        }
        case Stage::Send:
            // Resumes where the last call stopped: if 300 of 500 bytes went out, the next event
            // continues at byte 300.
            while (e.sent < e.answer.size()) {
                const ssize_t w = c.writeSome(e.answer.data() + e.sent, e.answer.size() - e.sent);
                if (w == kAgain) {
                    watch(e, epollEvents(c.events()));
                    return true;
                }
                if (w <= 0)
                    return false;
                e.sent += static_cast<size_t>(w);
            }
            e.stage = Stage::Goodbye;
            break;
        case Stage::Goodbye:
            c.shutdownWrite();
            e.stage = Stage::Drain;
            break;
        // Read straight from the socket even under TLS, since the bytes are thrown away
        // undecrypted. With full reads of 16384 bytes, 64 make exactly 1 MiB and the 65th ends the
        // connection.
        case Stage::Drain: {
            char sink[16384];
            for (;;) {
                const ssize_t n = ::recv(c.fd(), sink, sizeof sink, MSG_DONTWAIT);
                if (n > 0) {
                    e.drained += static_cast<size_t>(n);
                    if (e.drained > kMaxDrainBytes)
                        return false;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    watch(e, EPOLLIN | EPOLLRDHUP);
                    return true;
                }
                return false; // the client has closed too (or reset)
            }
        }
        }
    }
}

// Parked connections past their idle deadline start closing; closing ones past theirs are dropped.
void Reactor::expire(Clock::time_point now)
{
    // Collected first and handled after the loop, because remove() erases from the map and takes
    // the same mutex.
    std::vector<int> closing;
    std::vector<int> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [fd, e] : m_entries) {
            if (e.until > now)
                continue;
            if (e.stage == Stage::Parked && m_closing < kMaxClosing) {
                e.stage = Stage::Goodbye;
                e.until = now + kLinger;
                // Runs with m_mutex held, so a release callback must not call back into this
                // reactor.
                e.c->release();
                ++m_closing;
                closing.push_back(fd);
            } else {
                dropped.push_back(fd);
            }
        }
    }
    for (int fd : dropped)
        remove(fd);
    // Stepped directly: a parked entry is watched for input only, and a silent client would raise
    // no event.
    for (int fd : closing) {
        Entry* e = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_entries.find(fd);
            e = it == m_entries.end() ? nullptr : &it->second;
        }
        if (e && !advance(*e))
            remove(fd);
    }
}

void Reactor::run()
{
    epoll_event events[64];
    auto nextScan = Clock::now() + kScanEvery;
    for (;;) {
        // Rounded up: a wait cut to 0 ms would spin through the last fraction of a millisecond.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextScan - Clock::now()).count();
        const int n = ::epoll_wait(m_epoll, events, 64, static_cast<int>(std::max<long long>(0, wait)));
        bool stopping = false;
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == m_wake) {
                stopping = true;
                continue;
            }
            // The pointer stays good after unlocking: insertions into an unordered_map keep
            // references valid, and only this thread erases.
            Entry* e = nullptr;
            {
                std::lock_guard lock(m_mutex);
                auto it = m_entries.find(fd);
                e = it == m_entries.end() ? nullptr : &it->second;
            }
            if (!e)
                continue;
            if (e->stage == Stage::Parked) {
                // Unwatched before the hand-over, so that no further event reaches the reactor
                // while another owner reads. The callback runs unlocked and may park the
                // connection again. A client that hung up comes this way too.
                std::shared_ptr<Connection> c;
                {
                    std::lock_guard lock(m_mutex);
                    c = std::move(e->c);
                    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
                    m_entries.erase(fd);
                }
                m_ready(std::move(c));
            } else if (!advance(*e)) {
                remove(fd);
            }
        }
        if (stopping)
            break;
        const auto now = Clock::now();
        if (now >= nextScan) {
            expire(now);
            nextScan = now + kScanEvery;
        }
    }
    std::unordered_map<int, Entry> left;
    {
        // Clearing the flag and emptying the map under one lock leaves no gap: an add() either
        // comes before and is swept up here, or sees the flag and drops its connection.
        std::lock_guard lock(m_mutex);
        m_running = false;
        // Resets the eventfd, or a restarted thread would stop at its first wait.
        uint64_t drained;
        (void)!::read(m_wake, &drained, sizeof drained);
        for (auto& [fd, e] : m_entries)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        left.swap(m_entries);
        m_closing = 0;
    }
    // left's connections close here
}

} // namespace qv::server::http
