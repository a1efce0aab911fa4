// Per-tenant settings of the explorer: the first-launch choice and the saved signatures.
#include "core/time.h"
#include "foldane/foldane_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The value is the stored JSON text, so a boolean is compared as "true" and a list as "[]".
struct Setting {
    std::string value;
    int64_t updated_at = 0;
};

// Reads the row directly, past the commands, to show what was really stored. Only the key is
// passed; the connection supplies :tenant.
std::optional<Setting> setting(SessionFixture& s, std::string const& key) {
    auto conn = s.conn();
    auto row = conn.query_optional(
        "SELECT value_json, updated_at FROM foldane_settings WHERE tenant_id = :tenant AND key = :key", {{":key", key}});
    // A failed query and a missing row both give nullopt, so a caller that goes on with -> needs
    // the row to exist.
    if (!row || !*row)
        return std::nullopt;
    return Setting{*(*row)->get<std::string>(0), *(*row)->get<int64_t>(1)};
}

// Writes the text as given, so a test can plant values that the commands would not store. The time
// is set to 0 so that a later rewrite shows. An ASSERT needs a void function and leaves just this
// one when it fails.
void store(SessionFixture& s, std::string const& key, std::string const& value) {
    auto conn = s.conn();
    ASSERT_TRUE(conn.execute("INSERT INTO foldane_settings (tenant_id, key, value_json, updated_at) "
                             "VALUES (:tenant, :key, :value, 0) ON CONFLICT (tenant_id, key) "
                             "DO UPDATE SET value_json = excluded.value_json, updated_at = 0",
                             {{":key", key}, {":value", value}}));
}

std::string const PNG = "data:image/png;base64,";

json signature(std::string const& name, std::string const& data_url, double ratio = 2.5) {
    return {{"name", name}, {"dataUrl", data_url}, {"ratio", ratio}};
}

ordered_json save(SessionFixture& s, json const& input, json request_id = nullptr) {
    return s.ok("cmd_pdf_signature_save", {{"input", input}, {"requestId", request_id}});
}

// The count constructor of std::string repeats one byte, and é takes two in UTF-8, so it cannot
// build these names.
std::string repeated(std::string const& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Keeps the order of the list, which the tests on moving and deleting rely on.
std::vector<std::string> kept_names(SessionFixture& s) {
    std::vector<std::string> names;
    for (auto const& entry : s.ok("cmd_pdf_signatures_list"))
        names.push_back(entry["name"]);
    return names;
}

} // namespace

TEST(FoldaneFirstLaunch, PendingUntilCompletedThenEachCallRewritesBothRows) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_foldane_is_first_launch"), true);
    // Refusing the indexing still completes the first launch: the two rows are independent.
    s.ok("cmd_foldane_complete_first_launch", {{"lruAutoIndexing", false}});
    EXPECT_EQ(s.ok("cmd_foldane_is_first_launch"), false);
    EXPECT_EQ(setting(s, "first_launch_completed")->value, "true");
    EXPECT_EQ(setting(s, "lru_auto_indexing")->value, "false");
    store(s, "first_launch_completed", "true"); // updated_at 0 stays unless the second call rewrites it
    // Taken before the second call, so a row with an earlier time was not rewritten by it.
    auto const before = now_ms();
    s.ok("cmd_foldane_complete_first_launch", {{"lruAutoIndexing", true}});
    EXPECT_EQ(setting(s, "lru_auto_indexing")->value, "true");
    EXPECT_GE(setting(s, "first_launch_completed")->updated_at, before);
    EXPECT_GE(setting(s, "lru_auto_indexing")->updated_at, before);

    struct Case {
        char const* stored;
        json answer; // null: a settings json error
    };
    // The answer is the opposite of the stored value. Blanks around true are valid JSON. The
    // number, the string and null are valid JSON but not booleans, and "true x" has text after the
    // value.
    Case const cases[] = {{"false", true}, {" true ", false}, {"1", nullptr}, {"\"true\"", nullptr},
                          {"true x", nullptr}, {"null", nullptr}};
    for (auto const& c : cases) {
        store(s, "first_launch_completed", c.stored);
        if (c.answer.is_null()) {
            auto error = s.error("cmd_foldane_is_first_launch");
            EXPECT_EQ(error["kind"], "DatabaseError") << c.stored;
            EXPECT_TRUE(error["message"].get<std::string>().starts_with("settings json: ")) << c.stored;
        } else {
            EXPECT_EQ(s.ok("cmd_foldane_is_first_launch"), c.answer) << c.stored;
        }
    }
    // The new tenant has no rows, and a missing row means that the first launch is still to come,
    // whatever the other tenant stored.
    s.login_as(uuid_v7_at(1));
    EXPECT_EQ(s.ok("cmd_foldane_is_first_launch"), true);
    s.logout();
    EXPECT_EQ(s.error_text("cmd_foldane_is_first_launch"), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(s.error_text("cmd_foldane_complete_first_launch", {{"lruAutoIndexing", true}}),
              R"({"kind":"SessionRequired"})");
}

TEST(FoldaneFirstLaunch, OpeningAFolderIndexesItOnlyWhenTheUserAgreed) {
    SessionFixture s;
    FolderTree tree;
    tree.file("rapport.txt");
    // Counts through a new connection at each call.
    auto indexed_files = [&s] {
        auto conn = s.conn();
        return *conn.query_one("SELECT count(*) FROM foldane_files WHERE tenant_id = :tenant")->get<int64_t>(0);
    };
    struct Case {
        std::optional<bool> choice;
        int64_t files;
    };
    // The turn without a choice must run first, because once a choice is stored nothing here takes
    // it back. No choice counts as agreement and indexes the file.
    for (auto c : {Case{std::nullopt, 1}, Case{false, 0}, Case{true, 1}}) {
        // The row of the turn before would otherwise be counted when the user has refused.
        ASSERT_TRUE(s.conn().execute("DELETE FROM foldane_files WHERE tenant_id = :tenant"));
        if (c.choice)
            s.ok("cmd_foldane_complete_first_launch", {{"lruAutoIndexing", *c.choice}});
        auto listed = scan(s, tree.root());
        // The listing shows the file in all three turns; the choice affects the index alone.
        EXPECT_EQ(listed["items"].size(), 1u);
        EXPECT_EQ(indexed_files(), c.files) << (c.choice ? (*c.choice ? "agreed" : "refused") : "no choice yet");
        // The choice reads back as the scan takes it.
        EXPECT_EQ(s.ok("cmd_foldane_get_auto_indexing"), c.files == 1);
    }
}

TEST(SavedSignatures, InputRulesAtTheirEdges) {
    SessionFixture s;
    // The limit is 2 MiB for the whole data URL, prefix included. The PNG prefix has 22
    // characters, which leaves 2097130 for the payload. Behind the WebP prefix of 23 the same
    // payload comes to 2097153, one too many.
    std::string const big_payload(2'097'152 - PNG.size(), 'A');
    struct Case {
        json input;
        char const* refusal; // nullptr: accepted
    };
    // Names are counted in characters, so 60 times é passes at 120 bytes. The oversized WebP image
    // is refused for its weight and the small one for its type, so weight is checked first. The
    // ratio must be above 0.01 and may reach 100. The accepted images all differ, because an image
    // already kept would add no entry.
    Case const cases[] = {
        {signature(std::string(60, 'x'), PNG + "AAAA"), nullptr},
        {signature(repeated("\u00e9", 60), PNG + "AAAB"), nullptr},
        {signature(repeated("\u00e9", 61), PNG + "AAAC"), "nom de signature invalide"},
        {signature("   ", PNG + "AAAD"), "nom de signature invalide"},
        {signature("a\tb", PNG + "AAAE"), "nom de signature invalide"},
        {signature("a\u0085b", PNG + "AAAF"), "nom de signature invalide"},
        {signature("big", PNG + big_payload), nullptr},
        {signature("too big", "data:image/webp;base64," + big_payload), "image de signature trop lourde"},
        {signature("webp", "data:image/webp;base64,AAAA"), "image de signature : PNG ou JPEG attendu"},
        {signature("caps", "DATA:IMAGE/PNG;BASE64,AAAA"), "image de signature : PNG ou JPEG attendu"},
        {signature("empty", PNG), "image de signature illisible"},
        {signature("space", PNG + "AA AA"), "image de signature illisible"},
        {signature("hyphen", "data:image/jpeg;base64,AA-A"), "image de signature illisible"},
        {signature("low", PNG + "AAAG", 0.01), "proportions de signature invalides"},
        {signature("just above", PNG + "AAAH", 0.0100001), nullptr},
        {signature("high", PNG + "AAAI", 100), nullptr},
        {signature("too high", PNG + "AAAJ", 100.0001), "proportions de signature invalides"},
    };
    for (auto const& c : cases) {
        if (c.refusal)
            EXPECT_EQ(s.error_text("cmd_pdf_signature_save", {{"input", c.input}}),
                      json({{"kind", "InvalidInput"}, {"message", c.refusal}}).dump())
                << c.input["name"];
        else
            EXPECT_EQ(s.ok("cmd_pdf_signature_save", {{"input", c.input}})["name"], c.input["name"]);
    }
    // Five cases are accepted, and the refused ones leave nothing behind.
    EXPECT_EQ(kept_names(s).size(), 5u);
    // The blanks around a name are removed before it is stored and returned.
    EXPECT_EQ(save(s, signature("  trimmed  ", PNG + "ZZZZ"))["name"], "trimmed");
}

TEST(SavedSignatures, TenKeptAnImageAlreadyKeptMovesLastAndDeletesKeepOrder) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_pdf_signatures_list"), json::array());
    // Deleting an unknown id succeeds, and the next line shows that it does not create the row
    // either.
    EXPECT_TRUE(s.ok("cmd_pdf_signature_delete", {{"id", "nothing"}}).is_null());
    EXPECT_FALSE(setting(s, "pdf_saved_signatures"));

    std::vector<ordered_json> saved;
    // Ten different images with ratios from 1 to 10. Two characters are enough as payload, since
    // its length need not be a multiple of four.
    for (int i = 0; i < 10; ++i)
        saved.push_back(save(s, signature("s" + std::to_string(i), PNG + "A" + std::to_string(i), 1 + i)));
    // A full list refuses the new image and does not push out the oldest.
    EXPECT_EQ(s.error_text("cmd_pdf_signature_save", {{"input", signature("eleventh", PNG + "NEW")}}),
              R"({"kind":"InvalidInput","message":"10 signatures au plus : supprimez-en une"})");

    // This works on a full list because the image is that of s3, so no entry is added. The name is
    // replaced, while the ratio stays at 4 although 9 is sent.
    auto again = save(s, signature("renamed", PNG + "A3", 9));
    EXPECT_EQ(again["id"], saved[3]["id"]);
    EXPECT_EQ(again["ratio"], saved[3]["ratio"]);
    EXPECT_EQ(again["createdAt"], saved[3]["createdAt"]);
    EXPECT_EQ(kept_names(s), (std::vector<std::string>{"s0", "s1", "s2", "s4", "s5", "s6", "s7", "s8", "s9",
                                                       "renamed"}));
    std::vector<std::string> keys;
    for (auto const& [key, value] : again.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "dataUrl", "ratio", "createdAt"}));

    s.ok("cmd_pdf_signature_delete", {{"id", saved[5]["id"]}});
    EXPECT_EQ(kept_names(s), (std::vector<std::string>{"s0", "s1", "s2", "s4", "s6", "s7", "s8", "s9", "renamed"}));
    // The id of the fifth index was deleted above and passes as unknown. The renamed entry still
    // has the id of saved[3], so it goes too.
    for (auto const& entry : saved)
        s.ok("cmd_pdf_signature_delete", {{"id", entry["id"]}});
    // Emptying the list keeps the row, unlike the start of the test, where there was none.
    EXPECT_EQ(setting(s, "pdf_saved_signatures")->value, "[]");
}

TEST(SavedSignatures, RepeatedRequestIdAddsOnceAndUnreadableListsFailEverything) {
    SessionFixture s;
    auto first = save(s, signature("one", PNG + "AAAA"), "req-1");
    // The image differs on purpose: the request id alone decides, so the first object is returned
    // and this image is not stored.
    auto second = save(s, signature("one", PNG + "BBBB"), "req-1");
    EXPECT_EQ(first, second);
    EXPECT_EQ(kept_names(s).size(), 1u);

    // The entry lacks createdAt, which is enough to make the whole list unreadable.
    store(s, "pdf_saved_signatures", R"([{"id":"x","name":"n","dataUrl":"d","ratio":1}])");
    // None of the commands skips the bad entry or starts a new list, as a save would then
    // overwrite what was stored. The save sends no request id, so no earlier answer can stand in
    // for it.
    for (auto [command, args] : {std::pair{"cmd_pdf_signatures_list", json::object()},
                                 std::pair{"cmd_pdf_signature_save", json{{"input", signature("n", PNG + "CCCC")}}},
                                 std::pair{"cmd_pdf_signature_delete", json{{"id", "x"}}}}) {
        auto error = s.error(command, args);
        EXPECT_EQ(error["kind"], "DatabaseError") << command;
        EXPECT_TRUE(error["message"].get<std::string>().starts_with("settings json: ")) << command;
    }
    s.logout();
    EXPECT_EQ(s.error_text("cmd_pdf_signatures_list"), R"({"kind":"SessionRequired"})");
}
