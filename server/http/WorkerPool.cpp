#include "http/WorkerPool.h"

namespace qv::server::http {

WorkerPool::WorkerPool(size_t initial, size_t ceiling)
    : m_ceiling(std::max<size_t>(1, ceiling))
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < std::min(initial, m_ceiling); ++i)
        spawn();
}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::spawn()
{
    ++m_idle;
    m_threads.emplace_back([this] { run(); });
}

void WorkerPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
        if (m_idle < m_jobs.size() && m_threads.size() < m_ceiling)
            spawn();
    }
    m_cv.notify_one();
}

void WorkerPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty())
            return;
        m_stopping = true;
    }
    m_cv.notify_all();
    // No thread is added once stopping is set, so the list is stable here.
    for (auto& t : m_threads) {
        if (t.joinable())
            t.join();
    }
    std::lock_guard lock(m_mutex);
    m_threads.clear();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and the queued connections have been served
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            --m_idle;
        }
        job();
        std::lock_guard lock(m_mutex);
        ++m_idle;
    }
}

} // namespace qv::server::http
