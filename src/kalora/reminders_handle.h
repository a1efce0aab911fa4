// Managed state holding the running reminders scheduler. Setup stores one (stopping any
// previous one); quitting stops it, and so does the end of the process.
#pragma once

#include "kalora/reminders.h"

#include <memory>
#include <mutex>
#include <utility>

namespace varelix {

class RemindersHandle {
public:
    ~RemindersHandle() { stop(); }

    // Stops the scheduler already held, then starts and keeps `scheduler`.
    void replace(std::unique_ptr<kalora::RemindersScheduler> scheduler) {
        std::lock_guard lock(m_mutex);
        m_scheduler.reset(); // its pass in progress ends before the new one can start
        m_scheduler = std::move(scheduler);
        if (m_scheduler)
            m_scheduler->start();
    }
    [[nodiscard]] bool is_running() {
        std::lock_guard lock(m_mutex);
        return m_scheduler != nullptr;
    }
    // Registered as a logout hook at setup.
    void session_ended() {
        std::lock_guard lock(m_mutex);
        if (m_scheduler)
            m_scheduler->session_ended();
    }
    void stop() {
        std::unique_ptr<kalora::RemindersScheduler> running;
        {
            std::lock_guard lock(m_mutex);
            running = std::move(m_scheduler);
        }
        running.reset();
    }

private:
    std::mutex m_mutex;
    std::unique_ptr<kalora::RemindersScheduler> m_scheduler;
};

} // namespace varelix
