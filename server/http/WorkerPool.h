#pragma once
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::server::http {

// cpp-httplib's task queue: a connection occupies a thread for as long as it is kept alive, so the
// pool starts small and adds a thread whenever none is idle, up to a ceiling. Threads end with the
// pool; each closes its database connection as it ends.
//
// With a refusal wait set, a connection that finds every thread busy for that long is not left
// queued: one extra thread runs its job with refusing() set, and the server answers 503 at once.
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(size_t initial, size_t ceiling, std::chrono::milliseconds refuseAfter = std::chrono::milliseconds::zero());
    ~WorkerPool() override;
    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // Runs first in shutdown(), while jobs are still taken.
    void onShutdown(std::function<void()> hook) { m_onShutdown = std::move(hook); }
    // True on the thread that runs jobs which are to be refused.
    static bool refusing();

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        std::function<void()> run;
        Clock::time_point queuedAt;
    };
    // Stops the pool and joins its threads: shutdown()'s work, safe to call from the destructor.
    void stop();
    void spawn();
    void run();
    void refuseOverdue();
    static void startThread(const char* name);

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::condition_variable m_refuserCv;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    std::thread m_refuser;
    size_t m_idle = 0;
    size_t m_ceiling;
    std::chrono::milliseconds m_refuseAfter;
    bool m_stopping = false;
    std::function<void()> m_onShutdown;
};

} // namespace qv::server::http
