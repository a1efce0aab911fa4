// Dashboard query benchmark on the sample data set (600,000 sales lines in CSV, 240
// products in Parquet): the query command through the dispatcher (sandbox, watchdog, source
// checks, lock-down, probe, JSON rows) against its baseline measured in the same run: the
// same sources loaded and the same statement run directly through DuckDB's C API in a
// fresh in-memory database, rows read as text.
#include "bi/sources.h"
#include "bi/bi_factory.h"
#include "baseline.h"

#include <benchmark/benchmark.h>
#include <duckdb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace varelix;

constexpr char const* QUERY = "SELECT p.categorie, v.canal, sum(v.montant) AS ca, count(*) AS lignes "
                              "FROM ventes v JOIN produits p USING (sku) GROUP BY ALL ORDER BY ca DESC";

testing::BiSession& session() {
    static auto* shared = [] {
        auto* s = new testing::BiSession();
        (void)s->ok("cmd_bi_create_sample");
        return s;
    }();
    return *shared;
}

std::string sample_file(char const* name) { return (bi::sample_folder(session().base()) / name).string(); }

void check(duckdb_state state, duckdb_result* result, char const* what) {
    if (state == DuckDBSuccess)
        return;
    fprintf(stderr, "%s: %s\n", what, result ? duckdb_result_error(result) : "");
    std::abort();
}

void bi_query_sample_direct(benchmark::State& state) {
    auto sales = sample_file("ventes.csv");
    auto products = sample_file("produits.parquet");
    for (auto _ : state) {
        duckdb_database database;
        duckdb_connection connection;
        check(duckdb_open(nullptr, &database), nullptr, "open");
        check(duckdb_connect(database, &connection), nullptr, "connect");
        duckdb_result result;
        auto load = "CREATE TABLE ventes AS SELECT * FROM read_csv_auto('" + sales + "');"
                    "CREATE TABLE produits AS SELECT * FROM read_parquet('" + products + "');";
        check(duckdb_query(connection, load.c_str(), &result), &result, "load");
        duckdb_destroy_result(&result);
        check(duckdb_query(connection, QUERY, &result), &result, "query");
        for (idx_t row = 0; row < duckdb_row_count(&result); ++row)
            for (idx_t column = 0; column < duckdb_column_count(&result); ++column) {
                char* text = duckdb_value_varchar(&result, column, row);
                benchmark::DoNotOptimize(text);
                duckdb_free(text);
            }
        duckdb_destroy_result(&result);
        duckdb_disconnect(&connection);
        duckdb_close(&database);
    }
}
BENCHMARK(bi_query_sample_direct)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void bi_query_sample_command(benchmark::State& state) {
    bench::measured_against(state, "bi_query_sample_direct");
    auto args = testing::BiSession::query(QUERY, {testing::BiSession::csv("ventes", sample_file("ventes.csv")),
                                                  testing::BiSession::parquet("produits", sample_file("produits.parquet"))});
    for (auto _ : state) {
        auto answer = session().ok("cmd_bi_query", args);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(bi_query_sample_command)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
