// Local assistant endpoint speed against the bare work underneath, measured in the same run:
//   tools/list of 200 tools over the real server   vs a bare loopback server that accepts,
//   reads the request and writes the same reply bytes, one connection per request as well.
#include "mcp/mcp_server.h"
#include "mcp/mcp_http_client.h"

#include "baseline.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

json many_tools() {
    // Starting from an explicit array makes `push_back` append each braced list as one element;
    // its three pairs with string keys become an object.
    json tools = json::array();
    for (int i = 0; i < 200; ++i)
        tools.push_back({{"name", "outil_" + std::to_string(i)},
                         {"description", "Lit ou propose une modification du document ouvert."},
                         {"inputSchema", {{"type", "object"}, {"properties", {{"texte", {{"type", "string"}}}}}}}});
    return tools;
}

struct RunningServer {
    std::shared_ptr<McpState> state = std::make_shared<McpState>();
    McpStatus status;

    // `value()` throws if the server does not start, so no benchmark goes on without one. `status`
    // then holds the port and token that requests need.
    RunningServer() { status = start_mcp_server(state, many_tools(), McpBridgeOutlets{}).value(); }
    // The destructor body runs before the members are released, so `state` is still held here
    // while the server is being stopped.
    ~RunningServer() { (void)stop_mcp_server(*state); }
};

// Gives the request as text without timing it; the benchmarks build it once and send the same
// bytes in each iteration.
std::string list_request(RunningServer const& server) {
    return mcp_post(server.status.port, server.status.token, R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
}

// Accepts one connection at a time, reads one request and answers `reply` as it is.
class BareServer {
public:
    BareServer(size_t request_size, std::string reply) : m_request_size(request_size), m_reply(std::move(reply)) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the kernel picks a free one; `getsockname` below reads
        // back which.
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_socket, 128);
        socklen_t size = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Started last, once the socket listens and the other members are set, since `serve` uses
        // them at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~BareServer() {
        // The flag is set before the shutdown, so when the blocked `accept` fails the loop finds
        // it set and ends. The socket is closed only after the join, while no thread can still be
        // using its descriptor.
        m_stop = true;
        shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }
    [[nodiscard]] uint16_t port() const { return m_port; }

private:
    void serve() {
        char buffer[4096];
        while (!m_stop) {
            int const connection = accept(m_socket, nullptr, nullptr);
            if (connection < 0)
                continue;
            size_t received = 0;
            // TCP may deliver the request in pieces, so reading goes on until the expected number
            // of bytes is in. Nothing is parsed, and a peer that closes early ends the wait.
            while (received < m_request_size) {
                auto const n = recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                received += static_cast<size_t>(n);
            }
            (void)send(connection, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    size_t m_request_size;
    std::string m_reply;
    int m_socket = -1;
    uint16_t m_port = 0;
    // Atomic because the destructor writes it while the serving thread reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_McpToolsList(benchmark::State& state) {
    RunningServer server;
    auto const request = list_request(server);
    for (auto _ : state)
        benchmark::DoNotOptimize(http_exchange(server.status.port, request));
    bench::measured_against(state, "BM_BareLoopbackExchange");
}
BENCHMARK(BM_McpToolsList)->Unit(benchmark::kMicrosecond);

void BM_BareLoopbackExchange(benchmark::State& state) {
    RunningServer server;
    auto const request = list_request(server);
    // One untimed exchange with the real server records its reply, which the bare server then
    // repeats byte for byte, so both benchmarks move the same amount of data.
    BareServer bare(request.size(), http_exchange(server.status.port, request));
    for (auto _ : state)
        benchmark::DoNotOptimize(http_exchange(bare.port(), request));
}
BENCHMARK(BM_BareLoopbackExchange)->Unit(benchmark::kMicrosecond);

} // namespace
