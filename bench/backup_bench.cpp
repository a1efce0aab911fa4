// Backing up a large database (the file read and each page's code checked, one-shot
// encryption, the backup written and flushed to disk) next to its floor measured in the same
// run: copying the same database file and encrypting its bytes with libsodium's secretstream
// in 1 MiB chunks. The floor never flushes its copy, so the backup's flush is extra work.
// The size defaults to 480 MiB, just under the 512 MiB the version 1 format holds; set
// VARELIX_BACKUP_BENCH_MIB to change it.
#include "auth/auth_state.h"
#include "auth/operations.h"
#include "backup/create.h"
#include "support/temp_dir.h"

#include "baseline.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using namespace varelix;

// The variable is read again on each call, so the fill and the throughput figures agree as long as
// it stays unchanged during the run. Text with no leading digits parses to 0, which leaves the
// table empty.
size_t database_mib() {
    char const* text = std::getenv("VARELIX_BACKUP_BENCH_MIB");
    return text ? std::strtoul(text, nullptr, 10) : 480;
}

[[noreturn]] void fail(char const* what, std::string const& text) {
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    std::abort();
}

// The directories are declared before the state because its paths come from them, and reverse
// destruction ends the state first. The separate output directory keeps backups and copies away
// from the database being measured.
struct BenchInstallation {
    testing::TempDir dir;
    testing::TempDir out;
    AuthState state{dir / "auth", dir / "varelix.db"};

    BenchInstallation() {
        auto created = create_user(state, "bench@example.com", "Bench", SecretBytes::from_text("correct horse"));
        if (!created)
            fail("create_user", auth_error_display(created.error()));
        auto pool = *auth_state_session_pool(state);
        auto connection = *pool->get();
        if (auto made = connection->execute_batch("CREATE TABLE bench_fill (b BLOB)"); !made)
            fail("create table", made.error().message);
        // One buffer of 1 MiB becomes one row per pass, so the loop count is the size in MiB: 480
        // passes store 480 MiB of blobs, and the file is a little larger with its page overhead.
        std::vector<uint8_t> chunk(1 << 20);
        auto transaction = *connection->begin();
        for (size_t i = 0; i < database_mib(); ++i) {
            // Refilling with random bytes gives each row its own content.
            randombytes_buf(chunk.data(), chunk.size());
            if (auto put = connection->execute("INSERT INTO bench_fill (b) VALUES (:b)", {{":b", db::Blob(chunk)}});
                !put)
                fail("insert", put.error().message);
        }
        if (auto done = transaction.commit(); !done)
            fail("commit", done.error().message);
        // This must follow the commit, since a checkpoint cannot run inside this connection's own
        // write transaction. It moves the pages from the write-ahead log into the main file, the
        // only one the floor copies; rows left in the log would make that copy too small.
        if (auto folded = connection->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"); !folded)
            fail("checkpoint", folded.error().message);
    }
};

// Built on the first call, before any timed loop, then shared by both benchmarks and by the
// library's repeated calls of each function, so the fill is paid once.
BenchInstallation& installation() {
    static BenchInstallation instance;
    return instance;
}

void BM_BackupCreate(benchmark::State& state) {
    auto& i = installation();
    for (auto _ : state) {
        auto written = backup::create_backup(i.state, i.out / "bench.varelix-backup");
        if (!written)
            state.SkipWithError(written.error().message.c_str());
        benchmark::DoNotOptimize(written);
    }
    // Counts the filled MiB rather than the file size, and the floor uses the same figure, so the
    // two rates compare directly: 480 << 20 is 503,316,480 bytes per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * database_mib()) << 20);
    bench::measured_against(state, "BM_CopyAndStreamEncrypt");
}
BENCHMARK(BM_BackupCreate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndStreamEncrypt(benchmark::State& state) {
    auto& i = installation();
    std::array<uint8_t, crypto_secretstream_xchacha20poly1305_KEYBYTES> key{};
    crypto_secretstream_xchacha20poly1305_keygen(key.data());
    auto copy = i.out / "bench.copy";
    for (auto _ : state) {
        // Each iteration reuses the same path, so without overwrite_existing the second copy would
        // throw.
        std::filesystem::copy_file(i.dir / "varelix.db", copy, std::filesystem::copy_options::overwrite_existing);
        std::vector<uint8_t> bytes(std::filesystem::file_size(copy));
        std::ifstream(copy, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        crypto_secretstream_xchacha20poly1305_state stream;
        std::array<uint8_t, crypto_secretstream_xchacha20poly1305_HEADERBYTES> header{};
        crypto_secretstream_xchacha20poly1305_init_push(&stream, header.data(), key.data());
        size_t const chunk = 1 << 20;
        // Room for each chunk's added bytes, with the count rounded up: 2.5 MiB gives 2 + 1 = 3
        // chunks. An exact multiple reserves one spare, 481 for 480 MiB.
        std::vector<uint8_t> sealed(bytes.size() + (bytes.size() / chunk + 1) * crypto_secretstream_xchacha20poly1305_ABYTES);
        size_t written = 0;
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            size_t const length = std::min(chunk, bytes.size() - at);
            unsigned long long out_length = 0;
            // Only the chunk that reaches the end closes the stream. For 2.5 MiB the chunks start
            // at 0, 1 and 2 MiB, and the third, 0.5 MiB long, gets the final tag.
            uint8_t const tag = at + length == bytes.size() ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0;
            crypto_secretstream_xchacha20poly1305_push(&stream, sealed.data() + written, &out_length, bytes.data() + at,
                                                       length, nullptr, 0, tag);
            written += out_length;
        }
        benchmark::DoNotOptimize(sealed.data());
    }
    std::filesystem::remove(copy);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * database_mib()) << 20);
}
BENCHMARK(BM_CopyAndStreamEncrypt)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
