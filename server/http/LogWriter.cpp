/*
 * Escapes each line on the calling thread, appends it to a queue under a mutex and lets one
 * background thread write whole batches to stderr. That thread swaps the queue out and does its
 * output unlocked, so callers wait only for short queue operations. Flushing compares running
 * totals of queued and written lines. The single writer starts with the first call and empties its
 * queue when it is destroyed.
 */
#include "http/LogWriter.h"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qv::server::http::log {

namespace {

class Writer {
public:
    Writer()
        : m_thread([this] { run(); })
    {
    }

    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void push(std::string line)
    {
        {
            std::lock_guard lock(m_mutex);
            // Beyond this backlog the log is far behind a stuck stderr: drop rather than grow.
            if (m_queue.size() >= kMaxBacklog) {
                // Not counted in m_queued: flush() waits for m_written to reach that total, and a
                // dropped line is never written.
                ++m_dropped;
                return;
            }
            m_queue.push_back(std::move(line));
            ++m_queued;
        }
        m_wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        const unsigned long long target = m_queued;
        m_done.wait(lock, [&] { return m_written >= target || m_stopping; });
    }

private:
    static constexpr std::size_t kMaxBacklog = 100000;

    void run()
    {
        std::vector<std::string> batch;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
            // Stopping ends the loop only once the queue is empty, so lines queued before
            // destruction are still written.
            if (m_queue.empty() && m_stopping)
                return;
            // The batch is empty here, so the queue gets back a cleared vector that keeps its
            // capacity.
            batch.swap(m_queue);
            const unsigned long long dropped = std::exchange(m_dropped, 0);
            lock.unlock();
            std::string chunk;
            for (const std::string& line : batch)
                chunk += line;
            if (dropped)
                chunk += "log: " + std::to_string(dropped) + " lines dropped\n";
            std::fwrite(chunk.data(), 1, chunk.size(), stderr);
            std::fflush(stderr);
            const std::size_t n = batch.size();
            batch.clear();
            lock.lock();
            m_written += n;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::string> m_queue;
    unsigned long long m_queued = 0;
    unsigned long long m_written = 0;
    unsigned long long m_dropped = 0;
    bool m_stopping = false;
    // Declared last, so that the members run() uses exist before the thread starts.
    std::thread m_thread;
};

// Control characters (a newline in a request path, say) would let a client forge log lines.
std::string escaped(std::string line)
{
    const bool newline = !line.empty() && line.back() == '\n';
    if (newline)
        line.pop_back();
    std::string out;
    out.reserve(line.size() + 1);
    for (const char c : line) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not pass for control
        // characters. A newline inside the line, 0x0a, becomes \x0a.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '\n';
    return out;
}

Writer& writer()
{
    static Writer w;
    return w;
}

} // namespace

void write(std::string line) { writer().push(escaped(std::move(line))); }

void flush() { writer().flush(); }

} // namespace qv::server::http::log
