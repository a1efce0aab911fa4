// The chat command at levels N0 and N1 against a model runtime of the test's own on
// 127.0.0.1: the request it receives, the replies and refusals, and no audit row.
#include "mindra/mindra_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// The spaces and extra slashes around the address make each test that uses this helper pass
// through the address clean-up as well. The model name "qwen" comes back in the expected refusals.
void use_runtime(SessionFixture& s, std::string const& url, std::string const& model = "qwen") {
    set_mindra(s, "N1", {{"ollama", {{"base_url", "  " + url + "///  "}, {"model", model}}}});
}

} // namespace

TEST(MindraLocalChat, AtN0TheLevelIsRefusedBeforeTheInput) {
    SessionFixture s;
    // Nothing was saved, so the level is the default N0. The message list is empty as well, but
    // the answer speaks only of the level.
    auto refused = s.error("cmd_mindra_chat", {{"input", {{"messages", json::array()}, {"task_type", "chat"}}}});
    EXPECT_EQ(refused["kind"], "LevelNotAvailable");
    EXPECT_EQ(refused["message"], "L'assistant IA n'est pas activé. Ouvrez « Assistant IA » (barre de gauche) pour "
                                  "choisir une IA installée sur cet ordinateur ou un service en ligne.");
}

TEST(MindraLocalChat, SendsTheConversationAndAnswersTheBlocks) {
    SessionFixture s;
    FakeServer runtime;
    use_runtime(s, runtime.url());
    runtime.reply_json(R"({"model":"qwen2.5:7b","done_reason":"stop","message":{"content":"Bonjour",
        "tool_calls":[{"function":{"name":"lire","arguments":{"page":2}}}]},"prompt_eval_count":12})");
    auto result = s.ok("cmd_mindra_chat", {{"input", chat_input("Salut")}});
    // Comparing the printed text also fixes the order of the keys. The runtime gave the tool call
    // no id, so one is made up, and the call turns its "stop" into "tool_use". The token count it
    // left out becomes null. The duration varies from run to run and is copied from the result
    // itself.
    EXPECT_EQ(result.dump(),
              R"({"content":[{"text":"Bonjour","type":"text"},{"id":"call_1_0","input":{"page":2},"name":"lire",)"
              R"("type":"tool_use"}],"stop_reason":"tool_use","provider":"ollama","model":"qwen2.5:7b",)"
              R"("tokens_in":12,"tokens_out":null,"duration_ms":)" +
                  result["duration_ms"].dump() + "}");
    auto seen = runtime.requests().at(0);
    EXPECT_EQ(seen.path, "/api/chat");
    // The single text block is sent as a plain string, and task_type is not passed on to the
    // runtime. Both sides are parsed, so key order does not matter here.
    EXPECT_EQ(json::parse(seen.body),
              json::parse(R"({"model":"qwen","stream":false,"messages":[{"role":"user","content":"Salut"}]})"));
    EXPECT_TRUE(audit_rows(s).empty());
}

TEST(MindraLocalChat, RefusedStatusesAndBrokenReplies) {
    SessionFixture s;
    FakeServer runtime;
    use_runtime(s, runtime.url());
    std::string thousand(1000, 'e');
    struct Case {
        FakeReply reply;
        std::string message;
    };
    // The sizes sit one byte past their caps: 65537 for an error body and 4194305 for a good
    // reply. The 404 keeps its message with an oversized body because it does not quote the body,
    // while the 500 quotes at most 300 characters. The phrase about tools is recognised whatever
    // its case.
    for (auto const& [reply, message] : std::vector<Case>{
             {{.status = 404, .body = "{}"}, "Modèle « qwen » introuvable côté Ollama. Installez-le : `ollama pull qwen`."},
             {{.status = 400, .body = R"({"error":"qwen Does Not Support Tools"})"},
              "Le modèle local « qwen » ne gère pas les outils ; choisissez-en un qui les gère (par exemple qwen2.5, "
              "llama3.1 ou mistral-nemo) dans MINDRA → N1."},
             {{.status = 500, .body = thousand}, "Ollama a répondu 500 Internal Server Error : " + thousand.substr(0, 300)},
             // An error body over 64 KiB counts as empty.
             {{.status = 500, .body = std::string(65537, 'e')}, "Ollama a répondu 500 Internal Server Error : "},
             {{.status = 404, .body = std::string(65537, 'e')},
              "Modèle « qwen » introuvable côté Ollama. Installez-le : `ollama pull qwen`."},
             {{.status = 200, .body = "pas du json"}, "réponse /api/chat illisible (JSON attendu)"},
             {{.status = 200, .body = std::string(4194305, ' ')}, "réponse Ollama trop longue (plus de 4194304 octets)"},
             {{.status = 200, .body = R"({"done":true})"}, "réponse Ollama sans `message`"},
         }) {
        // One reply is queued per case, so a second attempt by the client would get the server's
        // own 500 and fail the comparison.
        runtime.reply(reply);
        EXPECT_EQ(s.error("cmd_mindra_chat", {{"input", chat_input("x")}}),
                  (json{{"kind", "ProviderUnavailable"}, {"message", message}}));
    }
    // A reply of exactly the cap is read (and then parsed).
    std::string exact = R"({"message":{"content":"ok"}})";
    // Trailing spaces are valid JSON whitespace, so they bring the reply to exactly 4194304 bytes
    // without changing its meaning.
    exact += std::string(4194304 - exact.size(), ' ');
    runtime.reply_json(exact);
    // The reply has neither a done_reason nor a tool call, which gives "other".
    EXPECT_EQ(s.ok("cmd_mindra_chat", {{"input", chat_input("x")}})["stop_reason"], "other");
}

TEST(MindraLocalChat, AReplyNestedWithoutEndIsUnreadableAndTheProgramGoesOn) {
    SessionFixture s;
    FakeServer runtime;
    use_runtime(s, runtime.url());
    // Tool arguments 400,000 levels deep: copied or printed as they are, they would overflow the stack.
    std::string deep = std::string(400'000, '[') + std::string(400'000, ']');
    // The 800,000 brackets stay far below the 4194304-byte cap, so the refusal comes from the
    // depth and not from the size.
    runtime.reply_json(R"({"message":{"content":"","tool_calls":[{"function":{"name":"lire","arguments":{"a":)" + deep +
                       "}}}]}}");
    EXPECT_EQ(s.error("cmd_mindra_chat", {{"input", chat_input("x")}}),
              (json{{"kind", "ProviderUnavailable"}, {"message", "réponse /api/chat illisible (JSON attendu)"}}));
    // A second, ordinary chat in the same session shows that the refusal left everything usable.
    runtime.reply_json(R"({"message":{"content":"ok"}})");
    EXPECT_EQ(s.ok("cmd_mindra_chat", {{"input", chat_input("x")}})["content"][0]["text"], "ok");
}

TEST(MindraLocalChat, ARuntimeThatIsDownOrCutsItsReplyShort) {
    SessionFixture s;
    auto down = "http://127.0.0.1:" + std::to_string(closed_port());
    use_runtime(s, down);
    // The message quotes the address after clean-up, without the spaces and slashes that
    // use_runtime added.
    EXPECT_EQ(s.error("cmd_mindra_chat", {{"input", chat_input("x")}})["message"],
              "Ollama injoignable sur " + down +
                  ". Vérifiez qu'Ollama est lancé (icône dans la barre des tâches, ou `ollama serve`).");
    FakeServer runtime;
    use_runtime(s, runtime.url());
    // The header announces 100 bytes more than are sent, so the client sees the connection close
    // in the middle of the body.
    runtime.reply({.status = 200, .body = R"({"message":{"content":"coupé)", .cut_short = true});
    auto cut = s.error("cmd_mindra_chat", {{"input", chat_input("x")}});
    EXPECT_EQ(cut["kind"], "ProviderUnavailable");
    // The prefix tells a failed transfer from a complete reply that is not JSON, which gets
    // "réponse /api/chat illisible".
    EXPECT_TRUE(cut["message"].get<std::string>().starts_with("Ollama : ")) << cut;
    // A public runtime address is refused before any request.
    use_runtime(s, "http://93.184.216.34:11434");
    // Saving this address succeeded, so it is the chat that checks it.
    EXPECT_EQ(s.error("cmd_mindra_chat", {{"input", chat_input("x")}})["kind"], "InvalidInput");
}
