// The JSON-RPC messages of the local server and their byte-exact replies.
#include "mcp/mcp_jsonrpc.h"

#include <gtest/gtest.h>

using namespace varelix;
using nlohmann::json;

namespace {

// Feeds single JSON-RPC messages to the dispatcher without any network and compares the serialized
// replies as exact text. A fake tool caller echoes the tool name and arguments it was given, so a
// reply shows what the dispatcher passed on, and one tool name makes it fail instead. The messages
// are parsed before the dispatch, so malformed JSON is outside these tests.
class EchoCaller final : public McpToolCaller {
public:
    std::expected<McpToolAnswer, std::string> call_tool(std::string const& name, json const& arguments) override {
        if (name == "en_panne")
            return std::unexpected(std::string("Le serveur MCP d'VARELIX est arrêté."));
        return McpToolAnswer{name + " " + arguments.dump(), false};
    }
};

std::string reply_to(std::string const& message) {
    // Parsed once and shared by all cases. The keys are out of order on purpose of no check:
    // nlohmann::json sorts them, so tools/list gives description, inputSchema, name.
    static json const tools = json::parse(
        R"([{"name":"compte","inputSchema":{"type":"object"},"description":"d"},{"name":"en_panne","inputSchema":{}}])");
    EchoCaller caller;
    auto reply = mcp_dispatch(json::parse(message), tools, caller);
    // A message that gets no reply becomes "(none)", which cannot be confused with a JSON reply.
    return reply ? reply->dump() : "(none)";
}

} // namespace

TEST(McpJsonRpc, AnswersEachMessageByteForByte) {
    // Opens with the quote that closes the protocol version: the cases put head, version and tail
    // together, so the version is the only part that varies.
    std::string const initialize_tail =
        R"(","serverInfo":{"name":"varelix-desktop","version":"1.0.2"}}})";
    std::string const initialize_head =
        R"({"id":3,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"instructions":"Outils du )"
        R"(document actuellement ouvert dans VARELIX, assistant affiché. Les lectures sont montrées à l'utilisateur ; )"
        R"(les modifications lui sont proposées et ne sont appliquées qu'avec son accord dans l'application.",)"
        R"("protocolVersion":")";
    struct Case {
        char const* message;
        std::string reply;
    };
    // A message without an id gets no reply, even for a tool call, whereas an explicit null id is
    // answered. An unknown protocol version, one that is not a string and a missing one all fall
    // back to 2025-06-18. Missing arguments reach the tool as {}, but an explicit null is passed
    // on as null. A failing caller gives a normal result with isError true, while an unknown tool
    // name, matched with its case, gives a JSON-RPC error.
    Case const cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"ping"})", R"({"id":1,"jsonrpc":"2.0","result":{}})"},
        {R"({"jsonrpc":"2.0","method":"ping"})", "(none)"},
        {R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"compte"}})", "(none)"},
        {R"({"jsonrpc":"2.0","id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":7})", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"id":7,"method":3})", R"({"error":{"code":-32600,"message":"Invalid Request"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"id":"a","method":"Ping"})",
         R"({"error":{"code":-32601,"message":"Method not found"},"id":"a","jsonrpc":"2.0"})"},
        {R"({"id":3,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})",
         initialize_head + "2025-03-26" + initialize_tail},
        {R"({"id":3,"method":"initialize","params":{"protocolVersion":"2024-11-05","capabilities":{}}})",
         initialize_head + "2024-11-05" + initialize_tail},
        {R"({"id":3,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})",
         initialize_head + "2025-06-18" + initialize_tail},
        {R"({"id":3,"method":"initialize","params":{"protocolVersion":20250326}})",
         initialize_head + "2025-06-18" + initialize_tail},
        {R"({"id":3,"method":"initialize"})", initialize_head + "2025-06-18" + initialize_tail},
        {R"({"id":4,"method":"tools/list","params":{"cursor":"x"}})",
         R"({"id":4,"jsonrpc":"2.0","result":{"tools":[{"description":"d","inputSchema":{"type":"object"},)"
         R"("name":"compte"},{"inputSchema":{},"name":"en_panne"}]}})"},
        {R"({"id":5,"method":"tools/call","params":[]})",
         R"({"error":{"code":-32602,"message":"Invalid params"},"id":5,"jsonrpc":"2.0"})"},
        {R"({"id":5,"method":"tools/call","params":{"arguments":{}}})",
         R"({"error":{"code":-32602,"message":"Invalid params"},"id":5,"jsonrpc":"2.0"})"},
        {R"({"id":5,"method":"tools/call","params":{"name":"Compte"}})",
         R"({"error":{"code":-32602,"message":"Unknown tool"},"id":5,"jsonrpc":"2.0"})"},
        {R"({"id":6,"method":"tools/call","params":{"name":"compte"}})",
         R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"compte {}","type":"text"}],"isError":false}})"},
        {R"({"id":6,"method":"tools/call","params":{"name":"compte","arguments":null}})",
         R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"compte null","type":"text"}],"isError":false}})"},
        {R"({"id":6,"method":"tools/call","params":{"name":"en_panne","arguments":[1]}})",
         R"({"id":6,"jsonrpc":"2.0","result":{"content":[{"text":"Le serveur MCP d'VARELIX est arrêté.","type":"text"}],)"
         R"("isError":true}})"},
    };
    // The message is printed on failure, since the cases have no names.
    for (auto const& c : cases)
        EXPECT_EQ(reply_to(c.message), c.reply) << c.message;
}
