// Dispatch overhead of one trivial command: in process for each execution mode (a command
// made for the benchmark that answers a constant), the bare name lookup in the real table,
// and the round trip of a real main-thread command through the test harness's HTTP server
// on 127.0.0.1 with a kept-alive connection.
#include "harness_server.h"
#include "ipc/command.h"
#include "ipc/dispatcher.h"
#include "lib/portable_mode.h"

#include "support/call.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <thread>

namespace {

using namespace varelix;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

Reply cmd_bench_trivial(CommandContext&, Args const& args) {
    auto value = args.int64("value");
    if (!value)
        return error_reply(value.error());
    return ok_reply(*value);
}

Reply cmd_bench_trivial_job(CommandContext& ctx, Args const& args) {
    auto value = args.int64("value");
    if (!value)
        return error_reply(value.error());
    (void)ctx;
    return blocking_job([value = *value] { return ok_reply(value); });
}

// Sorted by name.
constexpr std::array<CommandEntry, 3> BENCH_TABLE{{
    {"cmd_bench_job", ExecutionMode::TaskAndJob, "", &cmd_bench_trivial_job},
    {"cmd_bench_main", ExecutionMode::MainThread, "", &cmd_bench_trivial},
    {"cmd_bench_task", ExecutionMode::Task, "", &cmd_bench_trivial},
}};

void call_and_wait(benchmark::State& state, std::string_view command) {
    App app;
    nlohmann::json args = {{"value", 7}};
    for (auto _ : state) {
        auto outcome = varelix::testing::call_in_table(BENCH_TABLE, app, command, args);
        if (!outcome || outcome->kind != InvokeOutcome::Kind::Ok) {
            state.SkipWithError("no answer");
            return;
        }
        benchmark::DoNotOptimize(outcome->value);
    }
}

void BM_DispatchMainThread(benchmark::State& state) { call_and_wait(state, "cmd_bench_main"); }
void BM_DispatchTask(benchmark::State& state) { call_and_wait(state, "cmd_bench_task"); }
void BM_DispatchTaskAndJob(benchmark::State& state) { call_and_wait(state, "cmd_bench_job"); }

void BM_LookupInGeneratedTable(benchmark::State& state) {
    auto table = generated_command_entries();
    std::array<std::string_view, 4> names{"cmd_tabrio_set_cell", "cmd_tabrio_set_cells_batch", "cmd_app_log_dir",
                                          "cmd_Storage_get_info"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(find_command(table, names[i++ % names.size()]));
}

// POST /invoke/cmd_app_update_mode through the harness server, one connection kept alive.
void BM_HarnessRoundTrip(benchmark::State& state) {
    App app;
    app.states.emplace<PortableMode>(PortableMode{});
    asio::io_context server_io;
    auto work = asio::make_work_guard(server_io);
    harness::HarnessServer server(app, server_io, 0, "bench");
    std::thread server_thread([&] { server_io.run(); });

    asio::io_context client_io;
    beast::tcp_stream stream(client_io);
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port()));
    http::request<http::string_body> request{http::verb::post, "/invoke/cmd_app_update_mode", 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(server.port()));
    request.set(http::field::authorization, "Bearer bench");
    request.set(http::field::content_type, "application/json");
    request.keep_alive(true);
    request.body() = "{}";
    request.prepare_payload();
    beast::flat_buffer buffer;
    for (auto _ : state) {
        http::write(stream, request);
        http::response<http::string_body> response;
        http::read(stream, buffer, response);
        if (response.body() != R"({"ok":"auto"})") {
            state.SkipWithError(("unexpected answer: " + response.body()).c_str());
            break;
        }
    }
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    server.close();
    work.reset();
    server_io.stop();
    server_thread.join();
}

} // namespace

BENCHMARK(BM_DispatchMainThread);
BENCHMARK(BM_DispatchTask)->UseRealTime();
BENCHMARK(BM_DispatchTaskAndJob)->UseRealTime();
BENCHMARK(BM_LookupInGeneratedTable);
BENCHMARK(BM_HarnessRoundTrip)->UseRealTime();
