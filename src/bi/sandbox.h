// The throw-away DuckDB database of one dashboard request: its limits, its opening and
// lock-down, the watchdog that interrupts it at its deadline, and the process-wide limit on
// concurrent heavy requests.
//
// Calling order of one request: open_bi_session, BiWatchdog (started on the connection),
// load the sources, lock_down_session, run the statement, stop the watchdog, drop the
// database. A BiWatchdog stops itself when dropped, and BiDatabase clears the interrupt
// point before it disconnects, so no interrupt can reach a closed connection.
#pragma once

#include "bi/bi_error.h"

#include <duckdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace varelix::bi {

struct BiEngineSettings {
    std::string memory_limit = "2GB";
    std::chrono::nanoseconds time_limit = std::chrono::seconds(30);
    unsigned threads = 2;
};

// 2 GB, 30 s, the processors available capped at 4 (2 when unknown).
[[nodiscard]] BiEngineSettings bi_engine_settings_default();
[[nodiscard]] unsigned bi_thread_count(unsigned reported_processors);

// The connection as the watchdog sees it: cleared under the lock when the connection closes.
struct InterruptPoint {
    std::mutex mutex;
    duckdb_connection connection = nullptr;
};

class BiDatabase {
public:
    BiDatabase(duckdb_database database, duckdb_connection connection);
    ~BiDatabase();
    BiDatabase(BiDatabase const&) = delete;
    BiDatabase& operator=(BiDatabase const&) = delete;

    [[nodiscard]] duckdb_connection connection() const { return m_connection; }
    [[nodiscard]] std::shared_ptr<InterruptPoint> interrupt_point() const { return m_interrupt; }

private:
    duckdb_database m_database;
    duckdb_connection m_connection;
    std::shared_ptr<InterruptPoint> m_interrupt;
};

using ConfigOptions = std::vector<std::pair<std::string, std::string>>;

// The options every dashboards database starts with: no extension is ever installed or
// loaded behind our back.
[[nodiscard]] ConfigOptions bi_base_options();
// An in-memory database opened with `options` (in order) and one connection; Query with
// DuckDB's text when an option is refused or the database cannot be opened.
[[nodiscard]] std::expected<std::unique_ptr<BiDatabase>, BiError> open_bi_database(ConfigOptions const& options);
[[nodiscard]] std::expected<std::unique_ptr<BiDatabase>, BiError> open_bi_session(BiEngineSettings const& settings);

class BiWatchdog {
public:
    BiWatchdog(std::shared_ptr<InterruptPoint> point, std::chrono::nanoseconds time_limit);
    ~BiWatchdog() { stop(); }
    BiWatchdog(BiWatchdog const&) = delete;
    BiWatchdog& operator=(BiWatchdog const&) = delete;

    // Internal "watchdog: …" when the thread cannot be started.
    [[nodiscard]] static std::expected<std::unique_ptr<BiWatchdog>, BiError>
    spawn(std::shared_ptr<InterruptPoint> point, std::chrono::nanoseconds time_limit);

    // Signals the thread and waits for it; idempotent.
    void stop();
    [[nodiscard]] bool fired() const { return m_fired->load(); }
    [[nodiscard]] std::chrono::nanoseconds time_limit() const { return m_time_limit; }

    // Timeout when the deadline passed.
    [[nodiscard]] std::expected<void, BiError> check_deadline() const;
    // A DuckDB failure: Timeout once the watchdog fired, else Query with DuckDB's text.
    [[nodiscard]] BiError error_from_duckdb(std::string text) const;

private:
    void run(std::shared_ptr<InterruptPoint> point);

    std::chrono::nanoseconds m_time_limit;
    std::shared_ptr<std::atomic<bool>> m_fired = std::make_shared<std::atomic<bool>>(false);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false; // guarded by m_mutex
    std::thread m_thread;
};

// "la requête a dépassé le délai maximal de {} s et a été interrompue".
[[nodiscard]] std::string timeout_message(std::chrono::nanoseconds time_limit);

// Runs `sql` (one or several statements) and discards the result; a failure goes through
// the watchdog when there is one, else it is Query.
[[nodiscard]] std::expected<void, BiError> run_batch(duckdb_connection connection, std::string const& sql,
                                                     BiWatchdog const* watchdog);
// A single-row query read as one signed 64-bit integer.
[[nodiscard]] std::expected<int64_t, BiError> query_count(duckdb_connection connection, std::string const& sql,
                                                          BiWatchdog const* watchdog);

// No file, URL or extension can be reached any more and no setting can be changed.
[[nodiscard]] std::expected<void, BiError> lock_down_session(duckdb_connection connection, BiWatchdog const& watchdog);

// The process-wide limit on concurrently running queries and sample generations: 2
// permits, served in arrival order.
class QuerySemaphore {
public:
    class Permit {
    public:
        explicit Permit(QuerySemaphore* owner) : m_owner(owner) {}
        Permit(Permit&& other) noexcept : m_owner(std::exchange(other.m_owner, nullptr)) {}
        ~Permit() {
            if (m_owner)
                m_owner->release();
        }

    private:
        QuerySemaphore* m_owner;
    };

    explicit QuerySemaphore(unsigned permits) : m_free(permits) {}
    [[nodiscard]] Permit acquire();
    static QuerySemaphore& shared();

private:
    void release();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_free;
    uint64_t m_next_ticket = 0;  // guarded by m_mutex
    uint64_t m_serving = 0;      // guarded by m_mutex
};

} // namespace varelix::bi
