#pragma once
#include <httplib.h>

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
class WorkerPool : public httplib::TaskQueue {
public:
    WorkerPool(size_t initial, size_t ceiling);
    ~WorkerPool() override;
    void enqueue(std::function<void()> job) override;
    void shutdown() override;

private:
    void spawn();
    void run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    size_t m_ceiling;
    bool m_stopping = false;
};

} // namespace qv::server::http
