// The least a version of some bytes costs, the floor the version benchmarks are measured
// against: one BLAKE3 pass over the bytes and one row holding them, through the library's
// C API alone.
#pragma once

#include "support/session_fixture.h"

#include "bare_statement.h"

#include <blake3.h>

#include <benchmark/benchmark.h>

#include <span>
#include <string>

namespace varelix::bench {

inline void bare_hash_and_insert(benchmark::State& state, std::string const& bytes) {
    testing::SessionFixture s;
    auto conn = s.conn();
    (void)conn.connection().execute_batch("CREATE TABLE bench_blobs (hash BLOB NOT NULL, bytes BLOB NOT NULL) STRICT");
    BareStatement insert(conn.connection().handle(), "INSERT INTO bench_blobs (hash, bytes) VALUES (:h, :b)");
    for (auto _ : state) {
        unsigned char hash[BLAKE3_OUT_LEN];
        blake3_hasher hasher;
        blake3_hasher_init(&hasher);
        blake3_hasher_update(&hasher, bytes.data(), bytes.size());
        blake3_hasher_finalize(&hasher, hash, sizeof hash);
        insert.bind(":h", std::span<unsigned char const>(hash));
        insert.bind(":b", std::span<unsigned char const>(reinterpret_cast<unsigned char const*>(bytes.data()),
                                                         bytes.size()));
        if (insert.run() != 0)
            state.SkipWithError("bare insert failed");
        state.PauseTiming();
        (void)conn.connection().execute_batch("DELETE FROM bench_blobs");
        state.ResumeTiming();
    }
}

} // namespace varelix::bench
