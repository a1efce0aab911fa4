// Entities through the dispatcher on a real encrypted database: the record, its limits, the
// three-way patch, trash and restore, the list's filters and order, the tenant's borders.
#include "scriva/bible_factory.h"

#include "core/ids.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Counts units, not bytes: 100 times "é" is 200 bytes in UTF-8, which the name limit cases rely
// on.
std::string repeat(std::string const& unit, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

// emplace inserts only when the key is absent, so a type or name given by the caller is kept and
// the rest is filled in to make the input otherwise valid.
json create_error(SessionFixture& s, json input) {
    input.emplace("type", "character");
    input.emplace("name", "X");
    return s.error("cmd_scriva_create_entity", {{"input", input}});
}

std::vector<std::string> names_of(nlohmann::ordered_json const& list) {
    std::vector<std::string> names;
    for (auto const& e : list)
        names.push_back(e["name"]);
    return names;
}

} // namespace

TEST(ScrivaEntities, CreateTrimsTheNameAndAnswersWhatGetReads) {
    SessionFixture s;
    auto doc = make_document_id(s);
    // The name is trimmed of Unicode white space too, here a no-break space at the end. The
    // properties text is stored without being parsed as JSON.
    auto created = s.ok("cmd_scriva_create_entity", {{"input",
                                                      {{"type", "object"},
                                                       {"name", "  Alice \u00a0"},
                                                       {"description", ""},
                                                       {"properties_json", "pas du JSON"},
                                                       {"color_id", 3},
                                                       {"color_hex", "#ABCdef"},
                                                       {"document_id", doc}}}});
    EXPECT_EQ(created["name"], "Alice");
    // An empty description stays an empty string and does not turn into null.
    EXPECT_EQ(created["description"], "");
    EXPECT_EQ(created["deleted_at"], nullptr);
    std::vector<std::string> keys;
    for (auto const& item : created.items())
        keys.push_back(item.key());
    // The record is an ordered_json, so this fixes the order of the keys as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "document_id", "type", "name", "description", "properties_json",
                                              "color_id", "color_hex", "created_at", "updated_at", "deleted_at"}));
    EXPECT_EQ(s.ok("cmd_scriva_get_entity", {{"id", created["id"]}}), created);
    // Reading an unknown id is not an error: it answers null, unlike update, delete and restore,
    // which answer NotFound.
    EXPECT_EQ(s.ok("cmd_scriva_get_entity", {{"id", new_id()}}), nullptr);
    // Both calls use the same default fields, so equal names are allowed and each entity still
    // gets its own id.
    EXPECT_NE(make_entity_id(s), make_entity_id(s));
}

TEST(ScrivaEntities, LimitsAndFormatsAreRefusedWithTheirTexts) {
    SessionFixture s;
    struct Case {
        json input;
        std::optional<std::string> message; // none: accepted
    };
    // Lengths are counted in bytes: 100 times "é" makes 200 and passes, 101 times makes 202 and is
    // refused with the same text as 201 letters. The description is not trimmed before it is
    // measured, so one blank plus 5000 letters is too long. A run of open braces passes as
    // properties because only its size counts. For the colour, "abcdef1" has the right seven
    // characters but no hash sign, and a trailing blank is not trimmed away.
    std::vector<Case> cases = {
        {{{"name", " \t "}}, "name must not be empty"},
        {{{"name", repeat("a", 200)}}, std::nullopt},
        {{{"name", repeat("a", 201)}}, "name too long (max 200)"},
        {{{"name", repeat("é", 100)}}, std::nullopt},
        {{{"name", repeat("é", 101)}}, "name too long (max 200)"},
        {{{"description", repeat("a", 5000)}}, std::nullopt},
        {{{"description", " " + repeat("a", 5000)}}, "description too long (max 5000)"},
        {{{"properties_json", repeat("{", 102400)}}, std::nullopt},
        {{{"properties_json", repeat("{", 102401)}}, "properties_json too long (max 102400)"},
        {{{"color_id", 0}}, "color_id must be in 1..=8 (got 0)"},
        {{{"color_id", 9}}, "color_id must be in 1..=8 (got 9)"},
        {{{"color_id", -1}}, "color_id must be in 1..=8 (got -1)"},
        {{{"color_hex", "#abcdef"}}, std::nullopt},
        {{{"color_hex", "#abcde"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abcde)"},
        {{{"color_hex", "abcdef1"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got abcdef1)"},
        {{{"color_hex", "#abcdeg"}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abcdeg)"},
        {{{"color_hex", "#abcdef "}}, "color_hex must match ^#[0-9a-fA-F]{6}$ (got #abcdef )"},
    };
    for (auto const& c : cases) {
        json input = c.input;
        // Leaves a name set by the case alone, so the name cases really test their own value.
        input.emplace("type", "character");
        input.emplace("name", "X");
        if (c.message)
            EXPECT_EQ(s.error("cmd_scriva_create_entity", {{"input", input}}), invalid(*c.message)) << c.input;
        else
            s.ok("cmd_scriva_create_entity", {{"input", input}});
    }
    // The type is a closed choice read with the arguments.
    auto refused_type = s.error("cmd_scriva_create_entity", {{"input", {{"type", "Character"}, {"name", "X"}}}});
    // Searches the whole dumped error, so the check does not depend on which field holds the text.
    // The capital letter alone makes the type unknown.
    EXPECT_NE(refused_type.dump().find("unknown variant `Character`"), std::string::npos) << refused_type;
    // A well-formed id of no existing document gets past the input checks and is refused by the
    // database itself.
    EXPECT_EQ(create_error(s, {{"document_id", new_id()}})["kind"], "DatabaseError");
}

TEST(ScrivaEntities, PatchLeavesClearsOrSetsEachFieldAndAnEmptyPatchWritesNothing) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto entity = s.ok("cmd_scriva_create_entity",
                       {{"input", {{"type", "location"}, {"name", "Port"}, {"description", "d"}, {"document_id", doc}}}});
    std::string id = entity["id"];
    // Lets the clock move on, so that a later write gets a newer updated_at. Without the pause, an
    // unwanted write by the empty patch could leave the same time and go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(s.ok("cmd_scriva_update_entity", {{"id", id}, {"patch", json::object()}}), entity);

    // A null clears a field that may be empty, so document_id is removed, but the name cannot be
    // empty and a null leaves it as Port. The description is not in the patch and stays.
    auto updated = s.ok("cmd_scriva_update_entity",
                        {{"id", id}, {"patch", {{"name", nullptr}, {"color_id", 2}, {"document_id", nullptr}}}});
    EXPECT_EQ(updated["name"], "Port");
    EXPECT_EQ(updated["description"], "d");
    EXPECT_EQ(updated["color_id"], 2);
    EXPECT_EQ(updated["document_id"], nullptr);
    EXPECT_GT(updated["updated_at"], entity["updated_at"]);
    // The other side of the same rule: a null empties the description, while the colour set before
    // is left alone.
    updated = s.ok("cmd_scriva_update_entity", {{"id", id}, {"patch", {{"description", nullptr}}}});
    EXPECT_EQ(updated["description"], nullptr);
    EXPECT_EQ(updated["color_id"], 2);
    EXPECT_EQ(s.ok("cmd_scriva_get_entity", {{"id", id}}), updated);

    // The name is checked before the entity is looked up.
    EXPECT_EQ(s.error("cmd_scriva_update_entity", {{"id", new_id()}, {"patch", {{"name", " "}}}}),
              invalid("name must not be empty"));
    auto missing = new_id();
    // An empty patch writes nothing but still looks the entity up, so a missing one is reported,
    // with its id as the message.
    EXPECT_EQ(s.error("cmd_scriva_update_entity", {{"id", missing}, {"patch", json::object()}}),
              json({{"kind", "NotFound"}, {"message", missing}}));
    // An empty id is refused as invalid input, not answered as an entity that was not found.
    EXPECT_EQ(s.error("cmd_scriva_update_entity", {{"id", ""}, {"patch", json::object()}}), invalid("empty id"));
}

TEST(ScrivaEntities, TrashAndRestoreKeepUpdatedAtAndRefuseTheWrongState) {
    SessionFixture s;
    auto entity = make_entity(s);
    std::string id = entity["id"];
    auto not_found = json({{"kind", "NotFound"}, {"message", id}});
    // Restore works only on an entity in the trash; a live one is answered as NotFound, just like
    // a second delete below.
    EXPECT_EQ(s.error("cmd_scriva_restore_entity", {{"id", id}}), not_found);
    EXPECT_EQ(s.ok("cmd_scriva_delete_entity", {{"id", id}}), nullptr);
    EXPECT_EQ(s.error("cmd_scriva_delete_entity", {{"id", id}}), not_found);
    // Reading by id still finds a trashed entity, and its deleted_at tells the caller which state
    // it is in.
    auto trashed = s.ok("cmd_scriva_get_entity", {{"id", id}});
    EXPECT_FALSE(trashed["deleted_at"].is_null());

    // An update in the trash stays in the trash.
    auto renamed = s.ok("cmd_scriva_update_entity", {{"id", id}, {"patch", {{"name", "Alicia"}}}});
    EXPECT_EQ(renamed["deleted_at"], trashed["deleted_at"]);
    auto restored = s.ok("cmd_scriva_restore_entity", {{"id", id}});
    EXPECT_EQ(restored["deleted_at"], nullptr);
    // Compared with the rename, the last real edit: restoring clears deleted_at and does not count
    // as a change of content.
    EXPECT_EQ(restored["updated_at"], renamed["updated_at"]);
}

TEST(ScrivaEntities, ListFiltersByDocumentTypeAndTrashInCaseInsensitiveNameOrder) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto other = make_document_id(s);
    // Two entities belong to doc, carol and the trashed Zed; alice belongs to the other document,
    // and Émile and Bob to none. The filters below are told apart by these three groups.
    make_entity(s, {.name = "carol", .document_id = doc});
    make_entity(s, {.name = "Émile"});
    make_entity(s, {.name = "Bob", .type = "location"});
    make_entity(s, {.name = "alice", .document_id = other});
    std::string trashed = make_entity_id(s, {.name = "Zed", .document_id = doc});
    s.ok("cmd_scriva_delete_entity", {{"id", trashed}});

    // A plain byte order would put Bob before alice. The accented capital is not folded to E:
    // Émile comes after carol, and further down even after Zed.
    EXPECT_EQ(names_of(s.ok("cmd_scriva_list_entities")), (std::vector<std::string>{"alice", "Bob", "carol", "Émile"}));
    // Filtering by a document also keeps the entities tied to no document, so Bob and Émile appear
    // next to carol; only alice, from another document, drops out.
    EXPECT_EQ(names_of(s.ok("cmd_scriva_list_entities", {{"filterDocId", doc}})),
              (std::vector<std::string>{"Bob", "carol", "Émile"}));
    EXPECT_EQ(names_of(s.ok("cmd_scriva_list_entities", {{"filterDocId", doc}, {"includeDeleted", true}})),
              (std::vector<std::string>{"Bob", "carol", "Zed", "Émile"}));
    // An empty filter is not the same as no filter: it selects only the entities without a
    // document.
    EXPECT_EQ(names_of(s.ok("cmd_scriva_list_entities", {{"filterDocId", ""}})),
              (std::vector<std::string>{"Bob", "Émile"}));
    EXPECT_EQ(names_of(s.ok("cmd_scriva_list_entities", {{"filterType", "location"}})),
              (std::vector<std::string>{"Bob"}));
    // The type must match exactly, capitals included. An unknown one is an error and not an empty
    // list.
    EXPECT_EQ(s.error("cmd_scriva_list_entities", {{"filterType", "Location"}}), invalid("unknown type 'Location'"));
    // The type is checked once the session is known.
    s.logout();
    EXPECT_EQ(s.error("cmd_scriva_list_entities", {{"filterType", "Location"}}), json({{"kind", "SessionRequired"}}));
}

TEST(ScrivaEntities, AnotherTenantsRowsCannotBeReadChangedOrReferenced) {
    SessionFixture s;
    auto doc = make_document_id(s);
    std::string id = make_entity_id(s);
    // From here on the session belongs to another tenant, while doc and id were created under the
    // first one.
    s.login_as(uuid_v7_at(5));
    // The answer is the same as for an id that does not exist, so the caller cannot tell that the
    // row is there. The delete below behaves likewise with NotFound.
    EXPECT_EQ(s.ok("cmd_scriva_get_entity", {{"id", id}}), nullptr);
    EXPECT_EQ(s.ok("cmd_scriva_list_entities"), nlohmann::ordered_json::array());
    EXPECT_EQ(s.error("cmd_scriva_delete_entity", {{"id", id}})["kind"], "NotFound");
    // The document exists, but in the other tenant: refused like a missing one.
    auto refused = json({{"kind", "DatabaseError"}, {"message", "FOREIGN KEY constraint failed"}});
    EXPECT_EQ(create_error(s, {{"document_id", doc}}), refused);
    // The entity belongs to the current tenant, so the refusal of the update can only come from
    // the document it tries to point at.
    std::string own = make_entity_id(s);
    EXPECT_EQ(s.error("cmd_scriva_update_entity", {{"id", own}, {"patch", {{"document_id", doc}}}}), refused);
}
