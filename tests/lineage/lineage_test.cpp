// Document lineage through the dispatcher: what is recorded, its checks in order, and the
// AppError answers of these two commands.
#include "support/session_fixture.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Arguments use camelCase keys such as documentId, while the listing answers with snake_case ones
// such as document_id. No value is adjusted here, so blanks and empty strings reach the command as
// given.
json record(std::string kind, std::string document, std::string origin, std::string audience) {
    return {{"kind", kind}, {"documentId", document}, {"originId", origin}, {"audience", audience}};
}

// Repeats the unit, not a byte: repeat("é", 200) is 200 characters but 400 bytes in UTF-8. The
// audience limit tests rely on this difference.
std::string repeat(std::string const& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

} // namespace

TEST(Lineage, RecordsReplacesAndListsInOrder) {
    SessionFixture s;
    // The audience is sent with blanks on both sides and must be stored without them.
    EXPECT_TRUE(s.ok("cmd_lineage_record", record("scriva", "B", "A", "  Comité  ")).is_null());
    auto listed = s.ok("cmd_lineage_list", {{"kind", "scriva"}});
    ASSERT_EQ(listed.size(), 1u);
    std::vector<std::string> keys;
    for (auto const& item : listed[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"document_id", "origin_id", "audience", "created_at"}));
    EXPECT_EQ(listed[0]["audience"], "Comité");

    // Recording document B again within the same kind replaces its origin and audience instead of
    // adding a second row.
    s.ok("cmd_lineage_record", record("scriva", "B", "Z", "Conseil"));
    s.ok("cmd_lineage_record", record("scriva", "A", "B", "Retour")); // B from A and A from B may coexist
    s.ok("cmd_lineage_record", record("deck", "D", "E", "Autre module"));
    {
        auto conn = s.conn(); // same millisecond: document_id decides
        (void)conn.execute("UPDATE document_lineage SET created_at = 7");
    }
    // Four records leave two rows here: B appears once with its latest values, A is the second,
    // and the deck record belongs to another kind.
    listed = s.ok("cmd_lineage_list", {{"kind", "scriva"}});
    ASSERT_EQ(listed.size(), 2u);
    // Comparing the dumped text pins the key order too. That is possible because created_at was
    // set to a known value.
    EXPECT_EQ(listed[0].dump(), R"({"document_id":"A","origin_id":"B","audience":"Retour","created_at":7})");
    EXPECT_EQ(listed[1].dump(), R"({"document_id":"B","origin_id":"Z","audience":"Conseil","created_at":7})");
    EXPECT_EQ(s.ok("cmd_lineage_list", {{"kind", "tabrio"}}), ordered_json::array());

    // The records still exist, but a session of another tenant must get an empty list.
    s.login_as(uuid_v7_at(13));
    EXPECT_EQ(s.ok("cmd_lineage_list", {{"kind", "scriva"}}), ordered_json::array());
}

// The third row breaks two rules at once, an empty document id and an audience of 300 characters,
// and must report the id; ids are therefore checked before the audience. An empty origin gives the
// same text as an empty document id, and a kind with a trailing blank is refused rather than
// trimmed.
TEST(Lineage, ChecksRunInOrderWithTheirTexts) {
    SessionFixture s;
    auto invalid = [](std::string message) { return json({{"kind", "InvalidInput"}, {"message", message}}); };
    struct Case {
        json args;
        json want;
    };
    Case const cases[] = {
        {record("Scriva", "B", "A", "x"),
         invalid(R"(lineage kind must be one of ["scriva", "tabrio", "deck"], got 'Scriva')")},
        {record("deck ", "B", "A", "x"),
         invalid(R"(lineage kind must be one of ["scriva", "tabrio", "deck"], got 'deck ')")},
        {record("tabrio", "", "A", repeat("a", 300)), invalid("empty document id")},
        {record("tabrio", "B", "", "x"), invalid("empty document id")},
        {record("tabrio", "A", "A", "x"), invalid("a document cannot be derived from itself")},
        {record("tabrio", "B", "A", " \u00a0 "), invalid("audience is empty or too long")},
        {record("tabrio", "B", "A", repeat("é", 201)), invalid("audience is empty or too long")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_lineage_record", c.args), c.want) << c.args.dump();
    // None of the refused records may have been stored, including the ones that failed at the last
    // check.
    EXPECT_EQ(s.ok("cmd_lineage_list", {{"kind", "tabrio"}}), ordered_json::array());

    // 200 characters are accepted and 201 refused above. As 200 "é" take 400 bytes, the limit
    // counts characters and not bytes.
    s.ok("cmd_lineage_record", record("tabrio", "B", " B", repeat("é", 200))); // ids differ by a blank
    EXPECT_EQ(s.ok("cmd_lineage_list", {{"kind", "tabrio"}})[0]["audience"], repeat("é", 200));
    EXPECT_EQ(s.error("cmd_lineage_list", {{"kind", "Scriva"}}),
              invalid(R"(lineage kind must be one of ["scriva", "tabrio", "deck"], got 'Scriva')"));

    s.logout();
    // The kind is valid here, so the answer can come only from the missing session.
    EXPECT_EQ(s.error("cmd_lineage_list", {{"kind", "scriva"}}),
              json({{"kind", "PermissionDenied"}, {"message", "no active tenant context (login required)"}}));
    // A missing key gives a plain string instead of an object with kind and message. It is
    // reported even while logged out, so the arguments are decoded before the tenant is checked.
    EXPECT_EQ(s.error("cmd_lineage_record", {{"kind", "scriva"}}),
              "invalid args `documentId` for command `cmd_lineage_record`: command cmd_lineage_record missing "
              "required key documentId");
}
