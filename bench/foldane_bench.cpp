// File-explorer benchmarks through the dispatcher on a real encrypted database, each against
// what the system's own tool or the bare statement costs in the same run: scanning a folder
// of 5,000 files (first scan and unchanged re-scan) and indexing a tree of 200,000 files
// folder by folder, against `find -printf` listing the same entries; and searching 500,000
// indexed files against the bare FTS5 query.
#include "core/ids.h"
#include "db/tenant.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

#include "bare_statement.h"
#include "baseline.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

using namespace varelix;
namespace fs = std::filesystem;

constexpr int FLAT_FOLDER_FILES = 5'000;
constexpr int TREE_FOLDERS = 200;
constexpr int TREE_FILES_PER_FOLDER = 1'000;
constexpr int SEARCH_ROWS = 500'000;

void touch(fs::path const& path) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, "x", 1) != 1) {
        std::perror("bench file");
        std::abort();
    }
    ::close(fd);
}

fs::path make_folder(fs::path const& folder, int files) {
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i)
        touch(folder / ("rapport " + std::to_string(i) + ".pdf"));
    return folder;
}

// The folders scanned: 205,000 files, removed when the program ends, or every run would
// leave them behind.
testing::TempDir& bench_root() {
    static testing::TempDir root;
    return root;
}

// Removes a fixture's data folder when the program ends. The searched session itself is
// never destroyed (its threads must not be joined while static objects go away), but its
// database of 500,000 rows must not outlive the run; its open files go with the process.
struct RemovedAtExit {
    fs::path folder;
    ~RemovedAtExit() {
        std::error_code error;
        fs::remove_all(folder, error);
    }
};

// The files just made are still being written out by the kernel: measured at once, the
// first scan would share the disk with that write-out, which the `find` measured later
// never does.
fs::path const& flat_folder() {
    static fs::path folder = [] {
        auto made = make_folder(fs::canonical(bench_root().path()) / "flat", FLAT_FOLDER_FILES);
        ::sync();
        return made;
    }();
    return folder;
}

std::vector<fs::path> const& tree_folders() {
    static std::vector<fs::path> folders = [] {
        std::vector<fs::path> out;
        auto root = fs::canonical(bench_root().path()) / "tree";
        for (int i = 0; i < TREE_FOLDERS; ++i)
            out.push_back(make_folder(root / ("dossier " + std::to_string(i)), TREE_FILES_PER_FOLDER));
        ::sync();
        return out;
    }();
    return folders;
}

// `find` writing one line per entry to /dev/null, started without a shell.
void run_find(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "find");
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("find");
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Each iteration scans into a fresh database, so no deletion of the last run is measured.
void scan_folder_of_5000(benchmark::State& state) {
    auto folder = flat_folder().string();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<testing::SessionFixture>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->ok("cmd_foldane_scan_folder", {{"path", folder}}));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    bench::measured_against(state, "find_printf_folder_of_5000");
}
BENCHMARK(scan_folder_of_5000)->Unit(benchmark::kMillisecond);

void rescan_unchanged_folder_of_5000(benchmark::State& state) {
    testing::SessionFixture s;
    auto folder = flat_folder().string();
    s.ok("cmd_foldane_scan_folder", {{"path", folder}});
    for (auto _ : state)
        benchmark::DoNotOptimize(s.ok("cmd_foldane_scan_folder", {{"path", folder}}));
    bench::measured_against(state, "find_printf_folder_of_5000");
}
BENCHMARK(rescan_unchanged_folder_of_5000)->Unit(benchmark::kMillisecond);

void find_printf_folder_of_5000(benchmark::State& state) {
    auto folder = flat_folder().string();
    for (auto _ : state)
        run_find({folder, "-maxdepth", "1", "-printf", "%p %s %T@\n"});
}
BENCHMARK(find_printf_folder_of_5000)->Unit(benchmark::kMillisecond);

void index_tree_of_200000(benchmark::State& state) {
    auto const& folders = tree_folders();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<testing::SessionFixture>();
        state.ResumeTiming();
        for (auto const& folder : folders)
            benchmark::DoNotOptimize(s->ok("cmd_foldane_scan_folder", {{"path", folder.string()}}));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    bench::measured_against(state, "find_printf_tree_of_200000");
}
BENCHMARK(index_tree_of_200000)->Unit(benchmark::kMillisecond)->Iterations(2);

void find_printf_tree_of_200000(benchmark::State& state) {
    auto root = tree_folders().front().parent_path().string();
    for (auto _ : state)
        run_find({root, "-printf", "%p %s %T@\n"});
}
BENCHMARK(find_printf_tree_of_200000)->Unit(benchmark::kMillisecond);

testing::SessionFixture& session_with_500000_files() {
    static testing::SessionFixture* session = [] {
        auto* s = new testing::SessionFixture();
        static RemovedAtExit const data{s->data_dir()};
        std::string folder = s->ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", "/bench"}});
        auto conn = s->conn();
        auto transaction = conn.transaction();
        auto folder_id = *uuid_from_hex(folder);
        for (int i = 0; i < SEARCH_ROWS; ++i) {
            // One name in a thousand holds the searched word.
            auto name = (i % 1000 == 0 ? "rapport " : "facture ") + std::to_string(i) + ".pdf";
            auto inserted = conn.execute(
                "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, "
                "created_at) SELECT :id, :tenant, disk_id, :path, :name, 'pdf', 1, :mtime, 0 FROM foldane_folders "
                "WHERE id = :folder",
                {{":id", new_uuid_v7()},
                 {":path", "/bench/dossier " + std::to_string(i / 1000) + "/" + name},
                 {":name", name},
                 {":mtime", i},
                 {":folder", folder_id}});
            if (!inserted || *inserted != 1) {
                std::fprintf(stderr, "insert failed\n");
                std::abort();
            }
        }
        (void)transaction->commit();
        return s;
    }();
    return *session;
}

void search_500000_files(benchmark::State& state) {
    auto& s = session_with_500000_files();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            s.ok("cmd_foldane_search", {{"query", "rapport"}, {"scope", {{"kind", "all_disks"}}}, {"limit", nullptr}}));
    bench::measured_against(state, "bare_fts5_query_500000_files");
}
BENCHMARK(search_500000_files)->Unit(benchmark::kMillisecond);

void bare_fts5_query_500000_files(benchmark::State& state) {
    auto& s = session_with_500000_files();
    auto conn = s.conn();
    bench::BareStatement query(conn.connection().handle(),
                               "SELECT rowid FROM foldane_files_fts WHERE foldane_files_fts MATCH :match "
                               "ORDER BY rank LIMIT 200");
    query.bind(":match", "\"rapport\"*");
    for (auto _ : state)
        if (query.run() < 0)
            state.SkipWithError("bare query failed");
}
BENCHMARK(bare_fts5_query_500000_files)->Unit(benchmark::kMillisecond);

} // namespace
