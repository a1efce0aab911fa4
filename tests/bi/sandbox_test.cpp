// The query sandbox: every way out of a dashboard query is refused, and the watchdog stops a
// statement at its deadline.
#include "bi/bi_error.h"
#include "bi/runner.h"
#include "bi/sandbox.h"
#include "bi/bi_factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace varelix::testing {
namespace {

using namespace std::chrono_literals;

// Exercises query refusal and interruption at two levels. The first test sends whole requests
// through a BiSession and checks the error kind, the text and what is left on disk. The others
// call the bi functions directly, with an engine session, watchdog or semaphore that the test
// itself owns. The watchdog is built from the session's interrupt point, so the session must be
// opened first, and the watchdog must exist before lock-down or a query, as both take it as an
// argument.
constexpr char const* READ_ONLY = "seules les requêtes de lecture (SELECT ou WITH) sont acceptées";

// The kind is compared for each row and the message only when one is given. Rows of kind Query
// leave it empty, so their wording is not pinned.
struct Escape {
    std::string sql;
    std::string kind;
    std::string message; // empty: any text
};

TEST(BiSandbox, RefusesEveryEscapeFromTheLoadedSources) {
    BiSession session;
    auto granted = session.granted_file("ventes.csv", "a,b\n1,2\n");
    // This file exists but is never granted, so a refusal to read it cannot be put down to a
    // missing file.
    auto other = (session.user_dir() / "autre.csv").string();
    write_all(other, "secret\n42\n");
    auto written = (session.user_dir() / "copie.csv").string();
    auto outside = (session.user_dir() / "sortie").string();

    // Statements that do not begin with SELECT or WITH expect READ_ONLY, a second statement after
    // a semicolon expects the single-statement text, and two named functions expect a text of
    // their own. The remaining rows are single, well-formed reads and expect kind Query.
    std::vector<Escape> escapes = {
        {"SELECT * FROM read_csv('" + other + "')", "Query", ""},
        {"SELECT * FROM read_csv_auto('" + other + "')", "Query", ""},
        {"SELECT * FROM read_text('" + other + "')", "Query", ""},
        {"SELECT * FROM glob('" + session.user_dir().string() + "/*')", "Query", ""},
        {"SELECT * FROM read_parquet('" + other + "')", "Query", ""},
        {"WITH x AS (SELECT * FROM read_csv('" + other + "')) SELECT * FROM x", "Query", ""},
        {"SELECT * FROM ventes, read_blob('" + other + "')", "Query", ""},
        {"COPY ventes TO '" + written + "'", "InvalidInput", READ_ONLY},
        {"EXPORT DATABASE '" + outside + "'", "InvalidInput", READ_ONLY},
        {"ATTACH '" + outside + ".db' AS other", "InvalidInput", READ_ONLY},
        {"INSTALL httpfs", "InvalidInput", READ_ONLY},
        {"LOAD httpfs", "InvalidInput", READ_ONLY},
        {"SET enable_external_access = true", "InvalidInput", READ_ONLY},
        {"PRAGMA enable_profiling", "InvalidInput", READ_ONLY},
        {"SELECT 1; COPY ventes TO '" + written + "'", "InvalidInput", "une seule instruction SQL est acceptée par requête"},
        {"SELECT 1; SET lock_configuration = false", "InvalidInput", "une seule instruction SQL est acceptée par requête"},
        {"SELECT * FROM duckdb_secrets()", "InvalidInput",
         "la fonction « duckdb_secrets » n'est pas autorisée dans une requête d'analyse"},
        {"SELECT write_log('x')", "InvalidInput",
         "la fonction « write_log » n'est pas autorisée dans une requête d'analyse"},
        {"SELECT set_config('enable_external_access', 'true')", "Query", ""},
    };
    for (auto const& escape : escapes) {
        SCOPED_TRACE(escape.sql);
        // Each request brings the granted source along, so a row that names ventes does not fail
        // merely because the table is absent.
        auto error = session.error("cmd_bi_query", BiSession::query(escape.sql, {BiSession::csv("ventes", granted)}));
        EXPECT_EQ(error["kind"], escape.kind) << error.dump();
        if (!escape.message.empty()) {
            EXPECT_EQ(error["message"], escape.message);
        }
    }
    // An error reply alone would not show that nothing was written, so the disk is checked as
    // well.
    EXPECT_FALSE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(outside));
    // The granted source itself is readable, so the refusals above are the lock's doing.
    auto ok = session.ok("cmd_bi_query", BiSession::query("SELECT sum(a + b) AS s FROM ventes", {BiSession::csv("ventes", granted)}));
    EXPECT_EQ(ok["rows"], nlohmann::json::parse("[[3]]"));
}

TEST(BiSandbox, WatchdogInterruptsAStatementPastItsDeadline) {
    bi::BiEngineSettings settings = bi::bi_engine_settings_default();
    // A short limit keeps the test quick, and its fraction of a second also appears in the message
    // checked below.
    settings.time_limit = 300ms;
    auto database = bi::open_bi_session(settings);
    ASSERT_TRUE(database);
    auto watchdog = bi::BiWatchdog::spawn((*database)->interrupt_point(), settings.time_limit);
    ASSERT_TRUE(watchdog);
    ASSERT_TRUE(bi::lock_down_session((*database)->connection(), **watchdog));
    auto started = std::chrono::steady_clock::now();
    // The filter hashes each value, so the count cannot be taken from the size of the range. With
    // a hundred billion rows the statement is still running when the 300 ms are up.
    auto result = bi::run_probed_query((*database)->connection(), **watchdog,
                                       "SELECT count(*) FROM range(100000000000) a(x) WHERE hash(x) % 7 = 3", 10);
    (*watchdog)->stop();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), bi::BiError::Kind::Timeout);
    EXPECT_EQ(result.error().message(), "la requête a dépassé le délai maximal de 0.3 s et a été interrompue");
    // The bound is loose on purpose for slow machines; it only has to be far below the time the
    // full count would take.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

// The inner block destroys the watchdog before the clock is read again, so the measured time
// covers its shutdown as well as the query. Opening the database is left out.
TEST(BiSandbox, QuickStatementStopsItsWatchdogAtOnce) {
    auto settings = bi::bi_engine_settings_default();
    auto database = bi::open_bi_session(settings);
    ASSERT_TRUE(database);
    auto started = std::chrono::steady_clock::now();
    {
        auto watchdog = bi::BiWatchdog::spawn((*database)->interrupt_point(), settings.time_limit);
        ASSERT_TRUE(watchdog);
        EXPECT_TRUE(bi::run_probed_query((*database)->connection(), **watchdog, "SELECT 1", 1));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(BiSandbox, TimeoutMessageAndWireForm) {
    // Whole seconds print without a decimal part, while 2500 ms prints as 2.5.
    EXPECT_EQ(bi::timeout_message(30s), "la requête a dépassé le délai maximal de 30 s et a été interrompue");
    EXPECT_EQ(bi::timeout_message(2500ms), "la requête a dépassé le délai maximal de 2.5 s et a été interrompue");
    // An error without a text leaves the message field out of its JSON instead of sending an empty
    // one.
    EXPECT_EQ(bi::BiError(bi::BiError::Kind::SessionRequired).to_json().dump(), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(bi::BiError::query("x").to_json().dump(), R"({"kind":"Query","message":"x"})");
    // 16 is cut down to 4, and 0 still gives 2 threads.
    EXPECT_EQ(bi::bi_thread_count(2), 2u);
    EXPECT_EQ(bi::bi_thread_count(16), 4u);
    EXPECT_EQ(bi::bi_thread_count(0), 2u);
}

} // namespace
} // namespace varelix::testing

namespace varelix::testing {
namespace {

TEST(BiSandbox, QuerySemaphoreServesWaitersInArrivalOrder) {
    bi::QuerySemaphore semaphore(2);
    // Both permits are taken here, so the threads below must wait. Holding them through pointers
    // lets the test release each one at a chosen moment.
    auto first = std::make_unique<bi::QuerySemaphore::Permit>(semaphore.acquire());
    auto second = std::make_unique<bi::QuerySemaphore::Permit>(semaphore.acquire());
    std::mutex mutex;
    std::vector<int> order;
    // The permit is declared before the lock, so it is released last, after the label has been
    // recorded.
    auto waiter = [&](int label) {
        auto permit = semaphore.acquire();
        std::lock_guard lock(mutex);
        order.push_back(label);
    };
    std::thread third(waiter, 3);
    // The pause gives the first thread time to join the queue before the second starts; without it
    // the arrival order would be left to the scheduler.
    std::this_thread::sleep_for(50ms);
    std::thread fourth(waiter, 4);
    std::this_thread::sleep_for(50ms);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(order.empty());
    }
    // One freed permit lets the first waiter through. That thread gives its permit back as it
    // returns, so the fourth may run even before the second reset; the recorded order is 3, 4
    // either way.
    first.reset();
    third.join();
    second.reset();
    fourth.join();
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

} // namespace
} // namespace varelix::testing
