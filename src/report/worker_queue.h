#pragma once
// A worker thread fed in order through a short queue: the caller hands items over and goes on with
// the next one while the worker does its part on the previous ones, one at a time, in the order
// given. At most `capacity` items wait, so memory stays flat however many pass. A failure of the
// worker is raised again in the caller (at its next hand-over or at finish()); the worker takes
// nothing more after it. Items the worker is done with come back through spare() to be filled again.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace report {

template <typename T>
class WorkerQueue {
public:
    WorkerQueue(size_t capacity, std::function<void(T &)> work)
        : capacity_(capacity), work_(std::move(work)), thread_([this] { run(); })
    {
    }
    // Drops what still waits (the caller failed or gave up) and joins the worker.
    ~WorkerQueue()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    WorkerQueue(const WorkerQueue &) = delete;
    WorkerQueue &operator=(const WorkerQueue &) = delete;

    // Waits while the queue is full; rethrows a failure of the worker.
    void push(T item)
    {
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return waiting_.size() < capacity_ || err_; });
        rethrow();
        waiting_.push_back(std::move(item));
        lock.unlock();
        changed_.notify_all();
    }
    // An item the worker is done with (to be filled again), or a new one.
    T spare()
    {
        std::lock_guard lock(m_);
        if (spare_.empty())
            return T{};
        T t = std::move(spare_.back());
        spare_.pop_back();
        return t;
    }
    // Waits until every item handed over is done; rethrows a failure of the worker.
    void finish()
    {
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return (waiting_.empty() && !busy_) || err_; });
        rethrow();
    }

private:
    void rethrow()
    {
        if (err_)
            std::rethrow_exception(err_);
    }

    void run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
            if (stop_)
                return;
            T item = std::move(waiting_.front());
            waiting_.pop_front();
            busy_ = true;
            lock.unlock();
            std::exception_ptr err;
            try {
                work_(item);
            } catch (...) {
                err = std::current_exception();
            }
            lock.lock();
            busy_ = false;
            if (err && !err_)
                err_ = err;
            if (spare_.size() < capacity_)
                spare_.push_back(std::move(item));
            changed_.notify_all();
            if (err_)
                return;
        }
    }

    const size_t capacity_;
    std::function<void(T &)> work_;
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<T> waiting_;
    std::vector<T> spare_;
    bool busy_ = false;
    bool stop_ = false;
    std::exception_ptr err_;
    std::thread thread_;   // last: starts once the members above exist
};

} // namespace report
