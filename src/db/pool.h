// The connection pool of an unlocked database: up to 8 keyed connections opened up front,
// lent one at a time and given back when the borrower drops them. Three maintenance
// threads open connections, write the log back into the database file when asked, and run
// a sweep every 30 s that closes idle (10 min) or old (30 min) ones and opens replacements. The pool owns its copy of the data key so it can
// key the connections it opens later; it lives while any handle (or borrowed connection)
// exists.
#pragma once

#include "core/app_error.h"
#include "core/secret.h"
#include "db/connection.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace varelix::db {

struct PoolOptions {
    size_t max_size = 8;
    std::chrono::milliseconds connection_timeout = std::chrono::seconds(30);
    std::chrono::milliseconds idle_timeout = std::chrono::minutes(10);
    std::chrono::milliseconds max_lifetime = std::chrono::minutes(30);
    std::chrono::milliseconds sweep_interval = std::chrono::seconds(30);
    size_t maintenance_threads = 3;
};

class ConnectionPool;

// A borrowed connection; going out of scope returns it to the pool and wakes a waiter.
class PooledConnection {
public:
    PooledConnection(PooledConnection&&) noexcept = default;
    PooledConnection& operator=(PooledConnection&& other) noexcept;
    PooledConnection(PooledConnection const&) = delete;
    PooledConnection& operator=(PooledConnection const&) = delete;
    ~PooledConnection();

    [[nodiscard]] Connection& operator*() const { return *m_connection; }
    [[nodiscard]] Connection* operator->() const { return m_connection.get(); }
    [[nodiscard]] ConnectionPool& pool() const { return *m_pool; }

private:
    friend class ConnectionPool;
    using Clock = std::chrono::steady_clock;
    PooledConnection(std::shared_ptr<ConnectionPool> pool, std::unique_ptr<Connection> connection,
                     Clock::time_point created)
        : m_pool(std::move(pool)), m_connection(std::move(connection)), m_created(created) {}

    std::shared_ptr<ConnectionPool> m_pool;
    std::unique_ptr<Connection> m_connection;
    Clock::time_point m_created;
};

class ConnectionPool : public std::enable_shared_from_this<ConnectionPool> {
public:
    // Opens max_size connections (each through init_pooled_connection) and waits up to the
    // connection time-out for all of them; otherwise Db "timed out waiting for connection:
    // <last connection error>".
    [[nodiscard]] static std::expected<std::shared_ptr<ConnectionPool>, AppError>
    build(std::filesystem::path path, OpenMode mode, SecretBytes key, PoolOptions options = {});

    ~ConnectionPool();
    ConnectionPool(ConnectionPool const&) = delete;
    ConnectionPool& operator=(ConnectionPool const&) = delete;

    // Waits at most the connection time-out for a free connection; Db on time-out.
    [[nodiscard]] std::expected<PooledConnection, AppError> get();
    [[nodiscard]] std::expected<PooledConnection, AppError> get(std::chrono::milliseconds timeout);

    // Writes the log back into the database file on a maintenance thread, so the commit that
    // asked answers at once. It goes through the idle connection used least recently: the
    // borrowers' next get() keeps the connection whose page cache their last commit left
    // warm. Passive: it waits for no reader or writer, and what they hold off stays in the
    // log for a later write-back. Requests made before it starts are served by it; without
    // an idle connection it starts when one is given back.
    void write_back_log();

    struct State {
        size_t connections; // open, idle or lent
        size_t idle;
    };
    [[nodiscard]] State state() const;
    [[nodiscard]] std::filesystem::path const& path() const { return m_path; }
    [[nodiscard]] PoolOptions const& options() const { return m_options; }

    struct Private;
    ConnectionPool(Private, std::filesystem::path path, OpenMode mode, SecretBytes key, PoolOptions options);

private:
    friend class PooledConnection;
    using Clock = std::chrono::steady_clock;
    struct Idle {
        std::unique_ptr<Connection> connection;
        Clock::time_point created;
        Clock::time_point last_used;
    };

    void start();
    void maintenance_loop();
    void sweep(std::unique_lock<std::mutex>& lock);
    void write_back(std::unique_lock<std::mutex>& lock);
    void request_opens(std::unique_lock<std::mutex> const& lock);
    void give_back(std::unique_ptr<Connection> connection, Clock::time_point created);
    [[nodiscard]] std::expected<std::unique_ptr<Connection>, std::string> connect() const;
    [[nodiscard]] std::string timeout_text() const;

    std::filesystem::path m_path;
    OpenMode m_mode;
    SecretBytes m_key;
    PoolOptions m_options;

    mutable std::mutex m_mutex;
    std::condition_variable m_available; // a connection became idle
    std::condition_variable m_work;      // opens requested, or stop
    std::deque<Idle> m_idle;
    size_t m_total = 0;         // open connections, idle or lent
    size_t m_opening = 0;       // opens requested or in progress
    size_t m_open_requests = 0; // opens not yet taken by a thread
    Clock::time_point m_retry_at{};
    std::chrono::milliseconds m_backoff{100};
    Clock::time_point m_next_sweep{};
    std::string m_last_error;
    bool m_write_back_requested = false;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

using PoolHandle = std::shared_ptr<ConnectionPool>;

} // namespace varelix::db
