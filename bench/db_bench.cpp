// Database layer benchmarks: a pooled checkout plus a tenant-scoped point query, and a batch
// insert of 100,000 rows in one transaction, both on a real encrypted database with the
// production pool settings, each next to the same statement run bare on the same database.
#include "core/secret.h"
#include "db/database.h"
#include "db/tenant.h"
#include "support/temp_dir.h"

#include "bare_statement.h"
#include "baseline.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace varelix;

// The directory comes first so that it outlives the context, which holds the pool opened on a file
// inside it.
struct BenchDatabase {
    testing::TempDir dir;
    db::TenantContext context;
    std::vector<Uuid> user_ids;

    BenchDatabase() {
        // A fixed pattern rather than random bytes, so each run uses the same key; the cast wraps
        // modulo 256, so index 9 gives 280, stored as 24.
        SecretBytes key(32);
        for (size_t i = 0; i < key.size(); ++i)
            key.data()[i] = static_cast<uint8_t>(i * 31 + 1);
        auto pool = db::open_database(dir / "varelix.db", key);
        if (!pool) {
            fprintf(stderr, "open_database: %s\n", pool.error().message.c_str());
            std::abort();
        }
        auto tenant = db::read_tenant_id(**pool);
        context = db::TenantContext{*pool, *tenant};
        auto conn = db::tenant_scoped_conn(context);
        // One transaction around the 1000 users means one commit instead of one for each row.
        auto transaction = conn->transaction();
        for (int i = 0; i < 1000; ++i) {
            // Version 7 ids begin with their timestamp, so stepping it by one gives distinct ids
            // that sort in insertion order. They are kept because the point queries look users up
            // by them.
            user_ids.push_back(uuid_v7_at(1'700'000'000'000 + i));
            (void)conn->execute("INSERT INTO wardel_users (id, tenant_id, display_name, email, created_at, updated_at) "
                                "VALUES (:id, :tenant, :name, NULL, 0, 0)",
                                {{":id", user_ids.back()}, {":name", "Utilisateur " + std::to_string(i)}});
        }
        (void)transaction->commit();
        (void)conn->connection().execute_batch(
            "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, tenant_id TEXT NOT NULL, label TEXT NOT NULL, "
            "amount REAL NOT NULL) STRICT");
    }
};

BenchDatabase& database() {
    static BenchDatabase instance;
    return instance;
}

// The checkout sits inside the loop, so every iteration pays for taking a connection and giving it
// back. The statement names :tenant but the call passes only :id, because the scoped connection
// supplies the tenant.
void BM_PooledCheckoutAndPointQuery(benchmark::State& state) {
    auto& bench = database();
    size_t next = 0;
    for (auto _ : state) {
        auto conn = db::tenant_scoped_conn(bench.context);
        // The index cycles through the 1000 ids, so iteration 1000 asks for the first user again
        // and every lookup targets an inserted row.
        auto row = conn->query_optional("SELECT display_name FROM wardel_users WHERE tenant_id = :tenant AND id = :id",
                                        {{":id", bench.user_ids[next++ % bench.user_ids.size()]}});
        // Two failures are told apart by the types: the query returned an error, or it succeeded
        // and found no row.
        if (!row || !*row)
            state.SkipWithError("point query failed");
        benchmark::DoNotOptimize(row);
    }    bench::measured_against(state, "BM_BarePointQuery");
}
BENCHMARK(BM_PooledCheckoutAndPointQuery);

// Checkout and preparation happen once, before the timing. The tenant is bound once as well, since
// resetting a statement keeps its bindings, which leaves only the id to rebind in the loop.
void BM_BarePointQuery(benchmark::State& state) {
    auto& bench = database();
    auto conn = db::tenant_scoped_conn(bench.context);
    bench::BareStatement query(conn->connection().handle(),
                               "SELECT display_name FROM wardel_users WHERE tenant_id = :tenant AND id = :id");
    query.bind(":tenant", std::span<unsigned char const>(bench.context.tenant_id));
    size_t next = 0;
    for (auto _ : state) {
        query.bind(":id", std::span<unsigned char const>(bench.user_ids[next++ % bench.user_ids.size()]));
        // Exactly one row is expected: 0 would mean the user is absent and -1 an SQLite error.
        if (query.run() != 1)
            state.SkipWithError("bare point query failed");
    }
}
BENCHMARK(BM_BarePointQuery);

void BM_BatchInsert100kRowsInOneTransaction(benchmark::State& state) {
    auto& bench = database();
    auto conn = db::tenant_scoped_conn(bench.context);
    for (auto _ : state) {
        // Takes the write lock at the start, matching the BEGIN IMMEDIATE of the bare version.
        auto transaction = conn->transaction(db::TransactionKind::Immediate);
        for (int i = 0; i < 100'000; ++i) {
            // The tenant goes in as hex text because bench_rows is STRICT and its tenant_id column
            // is TEXT, which would refuse a blob. The scoped connection fills :thex, so it is not
            // in the list.
            auto inserted = conn->execute("INSERT INTO bench_rows (tenant_id, label, amount) VALUES (:thex, :label, :amount)",
                                          {{":label", "ligne"}, {":amount", i * 0.5}});
            if (!inserted) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        if (!transaction->commit())
            state.SkipWithError("commit failed");
        // Emptying the table is left out of the timing. It lets each iteration insert into an
        // empty table, with row ids starting again at 1, instead of a growing one.
        state.PauseTiming();
        (void)conn->execute("DELETE FROM bench_rows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
    bench::measured_against(state, "BM_BareBatchInsert100k");
}
BENCHMARK(BM_BatchInsert100kRowsInOneTransaction)->Unit(benchmark::kMillisecond);

// Repeats the batch on the same table with each statement prepared once. The statements are
// declared after the connection, so they are finalized before it is released.
void BM_BareBatchInsert100k(benchmark::State& state) {
    auto& bench = database();
    auto conn = db::tenant_scoped_conn(bench.context);
    sqlite3* db = conn->connection().handle();
    auto tenant_hex = to_hex(bench.context.tenant_id);
    bench::BareStatement begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT");
    // Preparing this needs bench_rows to exist already, which the call to database() above
    // ensures.
    bench::BareStatement insert(db, "INSERT INTO bench_rows (tenant_id, label, amount) VALUES (:thex, :label, :amount)");
    insert.bind(":thex", tenant_hex);
    insert.bind(":label", std::string_view("ligne"));
    for (auto _ : state) {
        begin.run();
        for (int i = 0; i < 100'000; ++i) {
            // Tenant and label keep their bindings from before the loop; only the amount changes,
            // from 0 to 49,999.5.
            insert.bind(":amount", i * 0.5);
            // An INSERT yields no rows, so success is 0 here, unlike the 1 expected of the point
            // query.
            if (insert.run() != 0) {
                state.SkipWithError("bare insert failed");
                break;
            }
        }
        if (commit.run() != 0)
            state.SkipWithError("commit failed");
        state.PauseTiming();
        (void)conn->execute("DELETE FROM bench_rows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_BareBatchInsert100k)->Unit(benchmark::kMillisecond);

} // namespace
