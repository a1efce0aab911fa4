// Starting and stopping the real local server through the dispatcher, and the tool lists
// a start refuses.
#include "mcp_http_client.h"
#include "mcp_server_fixture.h"

#include <gtest/gtest.h>

#include <regex>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Starts and stops the real server through its commands and checks the reported status, the port
// and the tool lists that are refused. One helper tells whether a port still takes connections,
// another builds lists of a chosen length. The order inside a test matters, because a start while
// a server runs returns the existing one and ignores the new list.
bool port_accepts(uint16_t port) {
    int const s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool const connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

// Numbers the names from outil_0, so that no two tools in a list share one.
json tools_of(size_t count) {
    json tools = json::array();
    for (size_t i = 0; i < count; ++i)
        tools.push_back(tool_definition("outil_" + std::to_string(i)));
    return tools;
}

} // namespace

TEST(McpStart, ReportsTheLoopbackUrlAndAFreshTokenThenStopClosesThePort) {
    McpServerFixture f;
    auto status = f.ok("cmd_mcp_start", {{"tools", tools_of(3)}});
    auto const port = status["port"].get<uint16_t>();
    EXPECT_EQ(status["url"], "http://127.0.0.1:" + std::to_string(port) + "/mcp");
    // The token must be exactly 64 lower-case hexadecimal digits, since regex_match covers the
    // whole text.
    EXPECT_TRUE(std::regex_match(status["token"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(status["tools"], 3);
    EXPECT_EQ(f.ok("cmd_mcp_status"), status);

    // A second start keeps the running server, whatever tools it is given.
    EXPECT_EQ(f.ok("cmd_mcp_start", {{"tools", tools_of(1)}}), status);

    EXPECT_TRUE(f.ok("cmd_mcp_stop").is_null());
    EXPECT_TRUE(f.ok("cmd_mcp_status").is_null());
    // Checked right after the stop, so the port must be closed by the time the command returns,
    // and before the restart opens a port again.
    EXPECT_FALSE(port_accepts(port));

    auto restarted = f.ok("cmd_mcp_start", {{"tools", tools_of(1)}});
    EXPECT_NE(restarted["token"], status["token"]);
    EXPECT_EQ(restarted["tools"], 1);
}

TEST(McpStart, RefusesToolListsThatCannotBeServed) {
    McpServerFixture f;
    // Takes JSON rather than a string so that a case can pass a number as the name.
    auto named = [](json name) { return json{{"name", std::move(name)}, {"inputSchema", json::object()}}; };
    auto huge = tool_definition("gros");
    // 512 KiB is 524,288 bytes, so this description alone exceeds the limit while the list holds a
    // single tool.
    huge["description"] = std::string(530'000, 'x');
    struct Case {
        char const* what;
        json tools;
        std::string message;
    };
    // The message repeats the offending name, or ends after the colon when the name is empty, is
    // not text or the entry is no object. The list with a good tool before the 3 shows that one
    // bad entry refuses the whole list.
    Case const cases[] = {
        {"empty list", json::array(), "liste d'outils vide ou trop longue"},
        {"201 tools", tools_of(201), "liste d'outils vide ou trop longue"},
        {"over 512 KiB", json::array({huge}), "liste d'outils trop volumineuse"},
        {"65-byte name", json::array({named(std::string(65, 'a'))}), "outil invalide : " + std::string(65, 'a')},
        {"empty name", json::array({named("")}), "outil invalide : "},
        {"dot", json::array({named("a.b")}), "outil invalide : a.b"},
        {"space", json::array({named("a b")}), "outil invalide : a b"},
        {"non-ASCII", json::array({named("lettré")}), "outil invalide : lettré"},
        {"no schema", json::array({json{{"name", "sans"}}}), "outil invalide : sans"},
        {"schema true", json::array({json{{"name", "vrai"}, {"inputSchema", true}}}), "outil invalide : vrai"},
        {"schema list", json::array({json{{"name", "liste"}, {"inputSchema", json::array()}}}), "outil invalide : liste"},
        {"not an object", json::array({tool_definition("bon"), 3}), "outil invalide : "},
        {"name not text", json::array({named(12)}), "outil invalide : "},
    };
    for (auto const& c : cases) {
        auto error = f.error("cmd_mcp_start", {{"tools", c.tools}});
        EXPECT_EQ(error["kind"], "InvalidInput") << c.what;
        EXPECT_EQ(error["message"], c.message) << c.what;
    }
    // None of the refused starts may leave a server running.
    EXPECT_TRUE(f.ok("cmd_mcp_status").is_null());
    // The limits themselves pass.
    EXPECT_EQ(f.ok("cmd_mcp_start", {{"tools", tools_of(200)}})["tools"], 200);
    // Without this stop the next start would return the running server and report 200 tools
    // instead of 1.
    EXPECT_TRUE(f.ok("cmd_mcp_stop").is_null());
    EXPECT_EQ(f.ok("cmd_mcp_start", {{"tools", json::array({named(std::string(64, 'Z'))})}})["tools"], 1);
}

TEST(McpStart, NeedsASessionAndAList) {
    McpServerFixture f;
    auto mistyped = f.error("cmd_mcp_start", {{"tools", json{{"name", "x"}}}});
    // A list of the wrong type is reported as plain text, not as an object with a kind; the
    // assertion guards the string conversion below.
    ASSERT_TRUE(mistyped.is_string());
    EXPECT_NE(mistyped.get<std::string>().find("expected a sequence"), std::string::npos) << mistyped;
    f.logout();
    EXPECT_EQ(f.error("cmd_mcp_start", {{"tools", tools_of(1)}}).dump(),
              R"json({"kind":"PermissionDenied","message":"no active tenant context (login required)"})json");
}
