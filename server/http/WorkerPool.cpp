#include "http/WorkerPool.h"

#include <pthread.h>

#include <csignal>

namespace qv::server::http {

namespace {
thread_local bool t_refusing = false;
}

WorkerPool::WorkerPool(size_t initial, size_t ceiling, std::chrono::milliseconds refuseAfter)
    : m_ceiling(std::max<size_t>(1, ceiling))
    , m_refuseAfter(refuseAfter)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < std::min(initial, m_ceiling); ++i)
        spawn();
    if (m_refuseAfter.count() > 0)
        m_refuser = std::thread([this] {
            startThread("qv-refuser");
            refuseOverdue();
        });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::refusing() { return t_refusing; }

// Names the thread (tells the service's threads apart in profiles) and blocks SIGPIPE on it: TLS
// writes go through write(2), which raises it when the client has gone.
void WorkerPool::startThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

void WorkerPool::spawn()
{
    ++m_idle;
    m_threads.emplace_back([this] {
        startThread("qv-worker");
        run();
    });
}

void WorkerPool::enqueue(std::function<void()> job)
{
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back({std::move(job), Clock::now()});
        // Compared with the queue length, not zero: two idle threads and three waiting jobs still
        // need a third thread.
        if (m_idle < m_jobs.size() && m_threads.size() < m_ceiling)
            spawn();
        full = m_idle < m_jobs.size();
    }
    m_cv.notify_one();
    if (full)
        m_refuserCv.notify_one();
}

void WorkerPool::shutdown() { stop(); }

void WorkerPool::stop()
{
    if (auto hook = std::move(m_onShutdown)) {
        m_onShutdown = nullptr;
        hook();
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty() && !m_refuser.joinable())
            return;
        m_stopping = true;
    }
    m_cv.notify_all();
    m_refuserCv.notify_all();
    // No thread is added once stopping is set, so the list is stable here.
    for (auto& t : m_threads) {
        if (t.joinable())
            t.join();
    }
    if (m_refuser.joinable())
        m_refuser.join();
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
            job = std::move(m_jobs.front().run);
            m_jobs.pop_front();
            --m_idle;
        }
        job();
        std::lock_guard lock(m_mutex);
        ++m_idle;
    }
}

// Takes the jobs that have waited too long from the front of the queue and runs them refused.
void WorkerPool::refuseOverdue()
{
    t_refusing = true;
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_jobs.empty() || m_idle >= m_jobs.size()) {
            m_refuserCv.wait(lock);
            continue;
        }
        // Jobs are queued in order of time, so the front one is always due first.
        const Clock::time_point due = m_jobs.front().queuedAt + m_refuseAfter;
        if (Clock::now() < due) {
            m_refuserCv.wait_until(lock, due);
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front().run);
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace qv::server::http
