// Slide overlays and overlay settings through the dispatcher: the upsert that keeps its
// row, the limits with their exact texts, the master list, and the owner check that keeps
// one tenant from writing over another's overlays or master.
#include "deckaro/deckaro_factory.h"

#include "core/ids.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

ordered_json upsert(SessionFixture& s, std::string const& document_id, int64_t slide_index, std::string overlay) {
    return s.ok("cmd_deckaro_upsert_slide_overlay",
                {{"input", {{"document_id", document_id}, {"slide_index", slide_index}, {"overlay_json", overlay}}}});
}

// slide_index is a json here, not an int64_t as in upsert, so that tests can send values that do
// not fit the type, such as 1.5.
json upsert_error(SessionFixture& s, std::string const& document_id, json slide_index, std::string overlay) {
    return s.error("cmd_deckaro_upsert_slide_overlay",
                   {{"input", {{"document_id", document_id}, {"slide_index", slide_index}, {"overlay_json", overlay}}}});
}

json invalid(std::string message) { return {{"kind", "InvalidInput"}, {"message", std::move(message)}}; }

std::string const empty_overlay = R"({"shapes":[],"connectors":[]})";

} // namespace

TEST(DeckaroOverlays, UpsertKeepsTheRowAndTheListEndsWithTheMaster) {
    SessionFixture s;
    std::string doc = make_overlay_document_id(s);
    auto first = upsert(s, doc, 2, empty_overlay);
    std::vector<std::string> keys;
    for (auto const& item : first.items())
        keys.push_back(item.key());
    // ordered_json keeps the keys as they were sent, so this comparison fixes their order as well
    // as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "document_id", "slide_index", "overlay_json", "created_at",
                                              "updated_at"}));
    // Same document and same slide, so the existing row is updated: id and created_at stay, while
    // the overlay and updated_at are replaced.
    auto second = upsert(s, doc, 2, R"({"shapes":[],"connectors":[],"notes":"Bonjour"})");
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["created_at"], first["created_at"]);
    EXPECT_GE(second["updated_at"], first["updated_at"]);
    EXPECT_EQ(second["overlay_json"], R"({"shapes":[],"connectors":[],"notes":"Bonjour"})");

    // Slides are written in the order 2, 1000000, 0, 7 to show that the list sorts by index, and
    // as numbers: sorted as text, 1000000 would come before 2.
    upsert(s, doc, 1'000'000, empty_overlay);
    // An overlay only has to be valid JSON; an array or a bare number is stored although it has no
    // shapes or connectors.
    upsert(s, doc, 0, "[1]");
    upsert(s, doc, 7, "3");
    auto list = s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", doc}});
    std::vector<int64_t> indexes;
    for (auto const& row : list)
        indexes.push_back(row["slide_index"]);
    EXPECT_EQ(indexes, (std::vector<int64_t>{0, 2, 7, 1'000'000}));
    EXPECT_EQ(list[1], second);

    EXPECT_TRUE(s.ok("cmd_deckaro_delete_slide_overlay", {{"documentId", doc}, {"slideIndex", 7}}).is_null());
    // Deleting a slide that has no overlay, even at an index no upsert would accept, answers null
    // like a real delete. Four rows less slide 7 leave three.
    EXPECT_TRUE(s.ok("cmd_deckaro_delete_slide_overlay", {{"documentId", doc}, {"slideIndex", -1}}).is_null());
    EXPECT_EQ(s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", doc}}).size(), 3u);
    // Reading an unknown document gives an empty list rather than NotFound, so callers cannot tell
    // it from a document without overlays.
    EXPECT_EQ(s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", "inconnu"}}), ordered_json::array());
}

TEST(DeckaroOverlays, OverlayLimitsAndArguments) {
    SessionFixture s;
    std::string doc = make_overlay_document_id(s);
    // Exactly 1,000,000 bytes with the two quotes, the largest text accepted. The limit is a
    // decimal million, not 1,048,576, and the space added below goes one byte over it while the
    // text stays valid JSON.
    std::string const exactly_limit = "\"" + std::string(1'000'000 - 2, 'a') + "\"";
    EXPECT_EQ(upsert(s, doc, 0, exactly_limit)["overlay_json"], exactly_limit);

    struct Case {
        std::string document_id;
        json slide_index;
        std::string overlay;
        json want;
    };
    // The first two rows break several rules at once and so fix the order of the checks: document
    // id, then slide index, then the overlay. The last two fail earlier, while the arguments are
    // decoded, and give plain strings; 9223372036854775808 is one more than the largest i64.
    Case const cases[] = {
        {"", -1, "{", invalid("empty document_id")},
        {doc, -1, "{", invalid("slide_index must be >= 0")},
        {doc, 0, exactly_limit + " ", invalid("overlay_json too large (max 1000000 bytes)")},
        {doc, 0, "{", invalid("invalid overlay_json")},
        {doc, 0, "{}{}", invalid("invalid overlay_json")},
        {doc, 1.5, "{}",
         "invalid args `input` for command `cmd_deckaro_upsert_slide_overlay`: invalid type: floating point `1.5`, "
         "expected i64"},
        {doc, json::parse("9223372036854775808"), "{}",
         "invalid args `input` for command `cmd_deckaro_upsert_slide_overlay`: invalid value: integer "
         "`9223372036854775808`, expected i64"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(upsert_error(s, c.document_id, c.slide_index, c.overlay), c.want) << c.slide_index.dump();
    // One argument object serves all three commands; slideIndex matters only to the delete.
    // Top-level arguments are in camel case, while the fields inside input use underscores.
    for (auto const* command : {"cmd_deckaro_list_slide_overlays", "cmd_deckaro_delete_slide_overlay",
                                "cmd_deckaro_load_settings"})
        EXPECT_EQ(s.error(command, {{"documentId", ""}, {"slideIndex", 0}}), invalid("empty document_id")) << command;
    // Only the overlay at the exact limit was stored; none of the refused calls added a row.
    EXPECT_EQ(s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", doc}}).size(), 1u);
}

TEST(DeckaroOverlays, MasterSettings) {
    SessionFixture s;
    std::string doc = make_overlay_document_id(s);
    // Null as a whole means that nothing was ever saved for this document, which differs from a
    // saved record whose master_id is null, as at the end of this test.
    EXPECT_TRUE(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}).is_null());
    auto saved = s.ok("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}, {"master_id", "titleBar"}}}});
    // Comparing the dumped texts checks the key order too. updated_at is copied from the answer
    // because its value cannot be known beforehand.
    EXPECT_EQ(saved.dump(), ordered_json({{"document_id", doc}, {"master_id", "titleBar"}, {"updated_at", saved["updated_at"]}}).dump());
    EXPECT_EQ(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}), saved);

    // An unknown name, a known one in the wrong case, and an empty string: the match is exact, and
    // an empty string does not stand for "no master".
    for (std::string bad : {"leftBar", "TitleBar", ""})
        EXPECT_EQ(s.error("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}, {"master_id", bad}}}}),
                  invalid(R"(master_id must be one of ["blank", "titleBar", "footerStrip", "cornerAccent", "frame"])"));
    EXPECT_EQ(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}), saved);

    // Leaving master_id out clears the stored master instead of keeping it. This is unlike a deck
    // patch, where an absent field means no change, so a caller must send the master again to keep
    // it.
    auto cleared = s.ok("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}}}});
    EXPECT_TRUE(cleared["master_id"].is_null());
    EXPECT_EQ(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}), cleared);
}

// The tables are keyed by document alone: before the owner check, a second tenant could
// replace the overlays and the master of a document it cannot even see.
TEST(DeckaroOverlays, AnotherTenantCannotWriteOverADocumentsOverlaysOrMaster) {
    SessionFixture s;
    std::string doc = make_overlay_document_id(s);
    auto mine = upsert(s, doc, 0, empty_overlay);
    auto master = s.ok("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}, {"master_id", "frame"}}}});

    s.login_as(uuid_v7_at(8));
    json absent = {{"kind", "NotFound"}, {"message", "document " + doc}};
    // Slide 0 is already taken and slide 1 is free, yet both get the same refusal: it comes from
    // the owner of the document, not from the slot being in use.
    EXPECT_EQ(upsert_error(s, doc, 0, R"({"shapes":["vol"],"connectors":[]})"), absent);
    EXPECT_EQ(upsert_error(s, doc, 1, empty_overlay), absent);
    EXPECT_EQ(s.error("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}, {"master_id", "blank"}}}}), absent);
    EXPECT_EQ(s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", doc}}), ordered_json::array());
    EXPECT_TRUE(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}).is_null());
    // The delete raises no error for the other tenant, so its answer proves nothing; the
    // comparison with the first overlay after logging back in shows that the row survived.
    s.ok("cmd_deckaro_delete_slide_overlay", {{"documentId", doc}, {"slideIndex", 0}});
    // A document that exists nowhere is refused the same way.
    EXPECT_EQ(upsert_error(s, "inconnu", 0, "{}"), json({{"kind", "NotFound"}, {"message", "document inconnu"}}));

    // Back as the tenant that owns the document: both records must be equal in full, times
    // included, to what was answered before the other tenant's calls.
    s.login_as(s.tenant_id());
    EXPECT_EQ(s.ok("cmd_deckaro_list_slide_overlays", {{"documentId", doc}}), ordered_json::array({mine}));
    EXPECT_EQ(s.ok("cmd_deckaro_load_settings", {{"documentId", doc}}), master);
}

// A slot already held by another tenant's row (written before the owner check) is left
// alone rather than taken over.
TEST(DeckaroOverlays, ASlotHeldByAnotherTenantIsNeverOverwritten) {
    SessionFixture s;
    std::string doc = make_overlay_document_id(s);
    {
        auto conn = s.conn();
        // Inserted directly, since the commands write only under the session's own tenant. The
        // document itself belongs to the test's tenant, so the owner check passes and the conflict
        // arises only at the row.
        ASSERT_TRUE(conn.execute(
            "INSERT INTO deckaro_slide_overlays (id, tenant_id, document_id, slide_index, overlay_json, created_at, "
            "updated_at) VALUES ('ancien', 'autre', :doc, 0, '{}', 1, 1)",
            {{":doc", doc}}));
        ASSERT_TRUE(conn.execute("INSERT INTO deckaro_overlay_settings (document_id, tenant_id, master_id, updated_at) "
                                 "VALUES (:doc, 'autre', 'frame', 1)",
                                 {{":doc", doc}}));
    }
    // The foreign row is neither changed nor returned, so there is no row to answer with, and the
    // call ends in an Internal error instead of reporting a save that did not happen.
    EXPECT_EQ(upsert_error(s, doc, 0, empty_overlay), json({{"kind", "Internal"}, {"message", "upsert vanished"}}));
    EXPECT_EQ(s.error("cmd_deckaro_save_settings", {{"input", {{"document_id", doc}, {"master_id", "blank"}}}}),
              json({{"kind", "Internal"}, {"message", "upsert vanished"}}));
    auto conn = s.conn();
    // Read from the tables because the commands would hide another tenant's rows: the overlay is
    // still {} and the master still frame, not the blank that was sent.
    EXPECT_EQ(conn.query_one("SELECT overlay_json FROM deckaro_slide_overlays WHERE id = 'ancien'")->get<std::string>(0).value(), "{}");
    EXPECT_EQ(conn.query_one("SELECT master_id FROM deckaro_overlay_settings")->get<std::string>(0).value(), "frame");
}
