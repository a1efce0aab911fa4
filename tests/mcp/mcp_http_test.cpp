// The local server's answers to requests as they arrive on the wire: the refusals in their
// order, the response head, the connection limit and the threads ending at a stop.
#include "mcp/mcp_server.h"
#include "mcp_http_client.h"
#include "mcp_server_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace varelix;
using namespace varelix::testing;

namespace {

// Sends hand-written HTTP requests to a real local server on the loopback interface and checks the
// replies, mostly by status code. A fixture starts the server and yields its port and token; the
// requests are then built either well formed, or from a description in which one or more parts are
// wrong. Each exchange uses its own connection, because the client reads until the server closes.
// Later tests hold connections open, stall them or overfill the head to check limits and timeouts,
// and the last one calls the peer address check directly.
constexpr char const* ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

// Describes a request by its differences from a valid ping. An unset optional means the correct
// value, which render() works out from the port, token and body. The cases use designated
// initializers, so they must name the fields in the order declared here.
struct Request {
    std::string method = "POST";
    std::string path = "/mcp";
    std::string headers{}; // after Host, Authorization and Content-Length
    std::optional<std::string> host{};
    std::optional<std::string> authorization{};
    std::optional<std::string> content_length{};
    std::string body = ping;
};

std::string render(Request const& r, uint16_t port, std::string const& token) {
    std::string text = r.method + " " + r.path + " HTTP/1.1\r\n";
    text += "Host: " + r.host.value_or("127.0.0.1:" + std::to_string(port)) + "\r\n";
    text += "Authorization: " + r.authorization.value_or("Bearer " + token) + "\r\n";
    // An unset optional also differs from "none", so the header is left out only on explicit
    // demand; otherwise the given text or the real body size is written.
    if (r.content_length != "none")
        text += "Content-Length: " + r.content_length.value_or(std::to_string(r.body.size())) + "\r\n";
    return text + r.headers + "\r\n" + r.body;
}

} // namespace

TEST(McpHttp, AnswersAPingWithTheFixedHeadAndAJsonBody) {
    McpServerFixture f;
    auto [port, token] = f.start();
    auto const response = http_exchange(port, mcp_post(port, token, ping));
    // The whole response is compared, so a header added, removed or moved fails here. The body is
    // 36 bytes long, with its keys in alphabetical order as nlohmann::json writes them.
    EXPECT_EQ(response, "HTTP/1.1 200 OK\r\nContent-Length: 36\r\nConnection: close\r\nCache-Control: no-store\r\n"
                        "X-Content-Type-Options: nosniff\r\nContent-Type: application/json\r\n\r\n"
                        R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST(McpHttp, RefusesRequestsInTheOrderOfItsChecks) {
    McpServerFixture f;
    auto [port, token] = f.start();
    auto const p = std::to_string(port);
    // The ping is 40 bytes long, so the cases below send "+40" as the signed length and "140" as
    // the conflicting one.
    auto const n = std::to_string(std::string(ping).size());
    auto const long_token = token + "0";
    // Swaps one character for a different one and keeps the length, so only a comparison of the
    // content can refuse this token.
    auto changed = token;
    changed[10] = changed[10] == 'a' ? 'b' : 'a';
    struct Case {
        char const* what;
        Request request;
        int status;
    };
    // With Host, Authorization and Content-Length these 46 lines make 49 headers, one too many.
    // The 48-header case cuts the text at "X-H45", the last line.
    std::string many_headers;
    for (int i = 0; i < 46; ++i)
        many_headers += "X-H" + std::to_string(i) + ": v\r\n";
    // Cases with two faults pin the order of the checks: an oversized length with a foreign host
    // gives 413, a bad origin with a bad token gives 403, and an unknown path with an empty token
    // gives 401. A repeated Host or Authorization is refused even if one copy is right, while two
    // equal lengths are accepted.
    std::vector<Case> const cases = {
        {"lower-case scheme", {.authorization = "bearer " + token}, 200},
        {"spaces before the token", {.authorization = "Bearer    " + token}, 200},
        {"capital scheme", {.authorization = "BEARER " + token}, 401},
        {"token one shorter", {.authorization = "Bearer " + token.substr(1)}, 401},
        {"token one longer", {.authorization = "Bearer " + long_token}, 401},
        {"token one changed", {.authorization = "Bearer " + changed}, 401},
        {"no scheme", {.authorization = token}, 401},
        {"LOCALHOST host", {.host = "LOCALHOST:" + p}, 200},
        {"host without port", {.host = "localhost"}, 403},
        {"host with another port", {.host = "127.0.0.1:1"}, 403},
        {"IPv6 loopback host", {.host = "[::1]:" + p}, 403},
        {"another host, then ours", {.headers = "Host: 127.0.0.1:" + p + "\r\n", .host = "ailleurs:80"}, 400},
        {"our host twice", {.headers = "host: 127.0.0.1:" + p + "\r\n"}, 400},
        {"a wrong token, then ours", {.headers = "Authorization: Bearer " + token + "\r\n", .authorization = "Bearer wrong"}, 400},
        {"our token twice", {.headers = "authorization: Bearer " + token + "\r\n"}, 400},
        {"two origins", {.headers = "Origin: null\r\nOrigin: http://127.0.0.1:" + p + "\r\n"}, 403},
        {"origin before token", {.headers = "Origin: null\r\n", .authorization = "Bearer x"}, 403},
        {"empty origin", {.headers = "Origin:\r\n"}, 403},
        {"GET", {.method = "GET", .content_length = "none", .body = ""}, 405},
        {"trailing slash", {.path = "/mcp/"}, 404},
        {"query", {.path = "/mcp?x=1"}, 404},
        {"other path without token", {.path = "/autre", .authorization = ""}, 401},
        {"no length", {.content_length = "none"}, 411},
        {"chunked with length", {.headers = "Transfer-Encoding: chunked\r\n"}, 411},
        {"body over 1 MiB", {.content_length = "1048577", .body = ""}, 413},
        {"oversize before host", {.host = "ailleurs:80", .content_length = "1048577", .body = ""}, 413},
        {"minus one", {.content_length = "-1"}, 400},
        {"digits then letter", {.content_length = "12a"}, 400},
        {"plus sign", {.content_length = "+" + n}, 200},
        {"two equal lengths", {.headers = "Content-Length: " + n + "\r\n"}, 200},
        {"two different lengths", {.headers = "Content-Length: 1" + n + "\r\n"}, 400},
        {"49 headers", {.headers = many_headers}, 400},
        {"48 headers", {.headers = many_headers.substr(0, many_headers.rfind("X-H45"))}, 200},
        {"bad JSON is a JSON-RPC error", {.body = "{pas du json"}, 200},
        {"notification", {.body = R"({"jsonrpc":"2.0","method":"notifications/initialized"})"}, 202},
    };
    for (auto const& c : cases) {
        auto const response = http_exchange(port, render(c.request, port, token));
        EXPECT_EQ(status_of(response), c.status) << c.what << "\n" << response;
        if (c.status == 401) {
            EXPECT_NE(response.find("\r\nWWW-Authenticate: Bearer\r\n"), std::string::npos) << c.what;
        }
        if (c.status == 405) {
            EXPECT_NE(response.find("\r\nAllow: POST\r\n"), std::string::npos) << c.what;
        }
        // Only a 200 carries a body, so refusals and the 202 for a notification must end right
        // after the head.
        if (c.status != 200 && c.status != 0) {
            EXPECT_EQ(body_of(response), "") << c.what;
        }
    }
}

TEST(McpHttp, ReadsOnlyTheDeclaredBodyAndAnswersParseErrors) {
    McpServerFixture f;
    auto [port, token] = f.start();
    std::string const body = ping;
    // The declared length covers the ping alone; if the extra bytes were read as part of the
    // message, it would no longer parse.
    auto request = mcp_post(port, token, body) + "GARBAGE AFTER THE BODY";
    EXPECT_EQ(body_of(http_exchange(port, request)), R"({"id":1,"jsonrpc":"2.0","result":{}})");
    // An empty body is declared as length 0, passes the HTTP checks and then fails as JSON, hence
    // a JSON-RPC error with a null id.
    EXPECT_EQ(body_of(http_exchange(port, mcp_post(port, token, ""))),
              R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
    // A body sent in pieces after the head is waited for.
    RawConnection slow(port);
    auto head = mcp_post(port, token, body);
    // The ten bytes held back all belong to the 40-byte body, so the server has the full head and
    // 30 body bytes and must wait for the rest.
    slow.send_text(head.substr(0, head.size() - 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    slow.send_text(head.substr(head.size() - 10));
    EXPECT_EQ(status_of(slow.read_all()), 200);
}

TEST(McpHttp, DeeplyNestedMessagesAreInvalidRequestsAndTheServerGoesOn) {
    McpServerFixture f;
    auto [port, token] = f.start();
    // Makes 800,000 bytes, below the 1 MiB body limit, so the nesting is what gets refused and not
    // the size.
    auto const deep = std::string(400'000, '[') + std::string(400'000, ']');
    // Each level costs six bytes, five to open and one to close: 150,000 levels give 900,001 bytes
    // with the inner 1, again below the body limit.
    auto const deep_object = [](size_t levels) {
        std::string text;
        for (size_t i = 0; i < levels; ++i)
            text += R"({"a":)";
        return text + "1" + std::string(levels, '}');
    };
    for (auto const& body : {R"({"jsonrpc":"2.0","id":)" + deep + R"(,"method":"ping"})",
                             R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + deep + "}",
                             R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"outil","arguments":)" +
                                 deep_object(150'000) + "}}"}) {
        auto const response = http_exchange(port, mcp_post(port, token, body));
        // The id is null even for the two bodies whose own id is a plain 1.
        EXPECT_EQ(body_of(response), R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})")
            << response.substr(0, 200);
    }
    // Nesting that stays within the limit, brackets inside strings aside, is still served.
    auto const shallow = R"({"jsonrpc":"2.0","id":)" + std::string(100, '[') + R"("[[[[{{{{")" + std::string(100, ']') +
                         R"(,"method":"ping"})";
    // The id is 100 arrays deep inside the message object, and the eight brackets in its string
    // must not count as nesting.
    EXPECT_EQ(status_of(http_exchange(port, mcp_post(port, token, shallow))), 200);
    EXPECT_EQ(body_of(http_exchange(port, mcp_post(port, token, ping))), R"({"id":1,"jsonrpc":"2.0","result":{}})");
}

TEST(McpHttp, RefusesAHeadThatNeverEnds) {
    McpServerFixture f;
    auto [port, token] = f.start();
    std::string head = "POST /mcp HTTP/1.1\r\n";
    // Each pass adds 1,017 bytes, so the head stops at 20,360 after 20 lines. That is well under
    // the header count limit, and no blank line ever ends it.
    while (head.size() < 20'000)
        head += "X-Remplissage: " + std::string(1'000, 'x') + "\r\n";
    EXPECT_EQ(status_of(http_exchange(port, head)), 413);
}

TEST(McpHttp, ANinthConnectionIsTurnedAwayAndEveryThreadEndsAfterAStop) {
    McpServerFixture f;
    auto [port, token] = f.start();
    // The state holds the server by its interface; the cast reaches the listener's connection
    // count and throws if the server is of another type.
    auto const& server = dynamic_cast<LocalMcpServer const&>(*f.state().server);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(std::make_unique<RawConnection>(port));
    // A client's connect can succeed before the server has accepted it, so the count is polled for
    // up to 5 seconds.
    for (int i = 0; i < 500 && server.listener().active_connections() < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Going on with fewer than eight would let the next request be served and hide the limit.
    ASSERT_EQ(server.listener().active_connections(), 8U);
    EXPECT_EQ(http_exchange(port, mcp_post(port, token, ping)).substr(0, 34), "HTTP/1.1 503 Service Unavailable\r\n");

    // The eight held connections are still served.
    for (auto& connection : held)
        connection->send_text(mcp_post(port, token, ping));
    // Replies are read only after all eight requests are sent, so the connections are in use
    // together.
    for (auto& connection : held)
        EXPECT_EQ(status_of(connection->read_all()), 200);
    // A client can see the close before the server has lowered its count, hence a second wait.
    for (int i = 0; i < 500 && server.listener().active_connections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.listener().active_connections(), 0U);
}

TEST(McpHttp, AStalledClientIsAnsweredWithin15Seconds) {
    McpServerFixture f;
    auto [port, token] = f.start();
    RawConnection stalled(port);
    stalled.send_text("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:");
    auto const started = std::chrono::steady_clock::now();
    // The client itself would wait through 30 seconds of silence, so a 400 here comes from the
    // server giving up on the unfinished head.
    EXPECT_EQ(status_of(stalled.read_all()), 400);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(16));
}

TEST(McpHttp, OnlyLoopbackPeersAreServed) {
    // Builds the peer address in the generic storage type that accept() fills for either family,
    // with only the family and the address set.
    auto v4 = [](char const* text) {
        sockaddr_storage peer{};
        auto& address = reinterpret_cast<sockaddr_in&>(peer);
        address.sin_family = AF_INET;
        inet_pton(AF_INET, text, &address.sin_addr);
        return peer;
    };
    auto v6 = [](char const* text) {
        sockaddr_storage peer{};
        auto& address = reinterpret_cast<sockaddr_in6&>(peer);
        address.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &address.sin6_addr);
        return peer;
    };
    EXPECT_TRUE(mcp_peer_is_loopback(v4("127.0.0.1")));
    EXPECT_TRUE(mcp_peer_is_loopback(v4("127.200.3.4")));
    EXPECT_TRUE(mcp_peer_is_loopback(v6("::1")));
    EXPECT_FALSE(mcp_peer_is_loopback(v4("192.168.1.10")));
    EXPECT_FALSE(mcp_peer_is_loopback(v4("128.0.0.1")));
    EXPECT_FALSE(mcp_peer_is_loopback(v6("fe80::1")));
    EXPECT_FALSE(mcp_peer_is_loopback(v6("::ffff:10.0.0.1")));
}
