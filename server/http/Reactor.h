#pragma once
#include "http/Transport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace qv::server::http {

// One thread that watches the connections no worker serves: kept-alive ones waiting for their next
// request (handed back through `ready` when its first bytes arrive, closed at their idle deadline),
// and connections being closed or refused, which it answers and reads away to the end so that the
// client sees its answer and a clean close, not a reset.
class Reactor {
public:
    using Ready = std::function<void(std::shared_ptr<Connection>)>;
    explicit Reactor(Ready ready);
    ~Reactor();

    void start();
    // Stops the thread and closes every connection it holds. Later calls close at once.
    void stop();

    // Waits for the connection's next request, or for its idleUntil.
    void park(std::shared_ptr<Connection> c);
    // Sends `answer` (after the TLS handshake when it is still to be done), then closes.
    void refuse(std::shared_ptr<Connection> c, std::string answer);
    // Closes our side and reads away what the client still sends, for a short while.
    void close(std::shared_ptr<Connection> c);

private:
    enum class Stage { Parked, Handshake, Send, Goodbye, Drain };
    struct Entry {
        std::shared_ptr<Connection> c;
        Stage stage = Stage::Parked;
        std::string answer;
        size_t sent = 0;
        size_t drained = 0;
        Clock::time_point until;
        uint32_t watching = 0;
    };

    void add(Entry e);
    void run();
    // Moves a closing connection on as far as it goes without waiting; false when it is done.
    bool advance(Entry& e);
    void watch(Entry& e, uint32_t events);
    void remove(int fd);
    void expire(Clock::time_point now);

    Ready m_ready;
    std::mutex m_mutex;
    std::unordered_map<int, Entry> m_entries; // by socket; only the thread changes or removes an entry
    size_t m_closing = 0;
    int m_epoll = -1;
    int m_wake = -1;
    bool m_running = false;
    std::thread m_thread;
};

} // namespace qv::server::http
