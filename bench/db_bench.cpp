// Database layer benchmarks, for later issues to compare against: a pooled checkout plus a
// tenant-scoped point query, and a batch insert of 100,000 rows in one transaction, both
// on a real encrypted database with the production pool settings.
#include "core/secret.h"
#include "db/database.h"
#include "db/tenant.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace varelix;

struct BenchDatabase {
    testing::TempDir dir;
    db::TenantContext context;
    std::vector<Uuid> user_ids;

    BenchDatabase() {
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
        auto transaction = conn->transaction();
        for (int i = 0; i < 1000; ++i) {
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

void BM_PooledCheckoutAndPointQuery(benchmark::State& state) {
    auto& bench = database();
    size_t next = 0;
    for (auto _ : state) {
        auto conn = db::tenant_scoped_conn(bench.context);
        auto row = conn->query_optional("SELECT display_name FROM wardel_users WHERE tenant_id = :tenant AND id = :id",
                                        {{":id", bench.user_ids[next++ % bench.user_ids.size()]}});
        if (!row || !*row)
            state.SkipWithError("point query failed");
        benchmark::DoNotOptimize(row);
    }
}
BENCHMARK(BM_PooledCheckoutAndPointQuery);

void BM_BatchInsert100kRowsInOneTransaction(benchmark::State& state) {
    auto& bench = database();
    auto conn = db::tenant_scoped_conn(bench.context);
    for (auto _ : state) {
        auto transaction = conn->transaction(db::TransactionKind::Immediate);
        for (int i = 0; i < 100'000; ++i) {
            auto inserted = conn->execute("INSERT INTO bench_rows (tenant_id, label, amount) VALUES (:thex, :label, :amount)",
                                          {{":label", "ligne"}, {":amount", i * 0.5}});
            if (!inserted) {
                state.SkipWithError("insert failed");
                break;
            }
        }
        if (!transaction->commit())
            state.SkipWithError("commit failed");
        state.PauseTiming();
        (void)conn->execute("DELETE FROM bench_rows");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_BatchInsert100kRowsInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace
