// Dispatch overhead of one trivial command: in process for each execution mode (a command
// made for the benchmark that answers a constant) and the name lookup in the real table,
// against the bare call of the command's function; and the round trip of a real
// main-thread command through the test harness's HTTP server on 127.0.0.1 with a
// kept-alive connection, against a bare request and answer of the same sizes on loopback.
#include "harness_server.h"
#include "ipc/command.h"
#include "ipc/dispatcher.h"
#include "lib/portable_mode.h"

#include "support/call.h"

#include "baseline.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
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
    bench::measured_against(state, "BM_BareFunctionCall");
}

// The command's function called directly, its arguments read the same way.
void BM_BareFunctionCall(benchmark::State& state) {
    App app;
    nlohmann::json args = {{"value", 7}};
    for (auto _ : state) {
        CommandContext context(app, "cmd_bench_main", "main");
        Args reader("cmd_bench_main", args);
        auto reply = cmd_bench_trivial(context, reader);
        benchmark::DoNotOptimize(reply);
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
        benchmark::DoNotOptimize(find_command(table, names[i++ % names.size()]));    bench::measured_against(state, "BM_BareFunctionCall");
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
    bench::measured_against(state, "BM_BareLoopbackRoundTrip");
    beast::error_code ignored;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    server.close();
    work.reset();
    server_io.stop();
    server_thread.join();
}

// The same bytes as the harness round trip (its request, its answer) over a kept-alive
// loopback connection to a thread that answers without parsing anything.
void BM_BareLoopbackRoundTrip(benchmark::State& state) {
    std::string const request = "POST /invoke/cmd_app_update_mode HTTP/1.1\r\nHost: 127.0.0.1:40000\r\n"
                                "Authorization: Bearer bench\r\nContent-Type: application/json\r\n"
                                "Content-Length: 2\r\n\r\n{}";
    std::string const response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nCache-Control: no-store\r\n"
                                 "Content-Length: 13\r\n\r\n{\"ok\":\"auto\"}";
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::thread answerer([&] {
        auto peer = acceptor.accept();
        std::string buffer(request.size(), '\0');
        beast::error_code error;
        while (asio::read(peer, asio::buffer(buffer), error) == request.size() && !error)
            asio::write(peer, asio::buffer(response), error);
    });
    asio::ip::tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    std::string answer(response.size(), '\0');
    for (auto _ : state) {
        asio::write(client, asio::buffer(request));
        asio::read(client, asio::buffer(answer));
    }
    client.close();
    answerer.join();
}

} // namespace

BENCHMARK(BM_BareFunctionCall);
BENCHMARK(BM_BareLoopbackRoundTrip)->UseRealTime();
BENCHMARK(BM_DispatchMainThread);
BENCHMARK(BM_DispatchTask)->UseRealTime();
BENCHMARK(BM_DispatchTaskAndJob)->UseRealTime();
BENCHMARK(BM_LookupInGeneratedTable);
BENCHMARK(BM_HarnessRoundTrip)->UseRealTime();
