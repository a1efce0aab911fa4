// Writing profiles of a document through the dispatcher.
#include "scriva/scriva_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Hands back the command's own answer, so one call both changes the profiles and shows the order
// in which they are answered.
ordered_json set(SessionFixture& s, std::string const& id, json profiles) {
    return s.ok("cmd_scriva_set_active_profiles", {{"documentId", id}, {"profiles", profiles}});
}

// Reads the table directly because the command answers carry just profile names. The times tell a
// row that was kept from one that was deleted and inserted again.
std::map<std::string, int64_t> activation_times(SessionFixture& s, std::string const& id) {
    auto conn = s.conn();
    std::map<std::string, int64_t> out;
    auto rows = conn.query("SELECT profile_id, activated_at FROM scriva_document_profiles WHERE document_id = :d",
                           {{":d", id}});
    for (auto const& row : rows.value())
        out[row.get<std::string>(0).value()] = row.get<int64_t>(1).value();
    return out;
}

} // namespace

TEST(ScrivaProfiles, SetReplacesTheSetAndKeepsProfilesThatStay) {
    SessionFixture s;
    std::string id = make_document_id(s, {.title = "Roman"});
    // A profile named twice in one request counts once.
    EXPECT_EQ(set(s, id, {"romancier", "romancier"}), ordered_json({"romancier"}));
    {
        auto conn = s.conn(); // an old activation time, so "kept" is visible
        (void)conn.execute("UPDATE scriva_document_profiles SET activated_at = 5 WHERE document_id = :d", {{":d", id}});
    }
    // The request names academique first, yet the answer starts with romancier: the answer does
    // not follow the order of the request.
    EXPECT_EQ(set(s, id, {"academique", "romancier"}), ordered_json({"romancier", "academique"}));
    auto times = activation_times(s, id);
    // The 5 survives only if romancier's row is left alone; replacing the whole set would stamp it
    // anew. A missing academique fails too, since operator[] gives 0 and 0 is not above 5.
    EXPECT_EQ(times["romancier"], 5);
    EXPECT_GT(times["academique"], 5);

    // The same set again writes nothing.
    EXPECT_EQ(set(s, id, {"romancier", "academique"}), ordered_json({"romancier", "academique"}));
    EXPECT_EQ(activation_times(s, id), times);
    EXPECT_EQ(s.ok("cmd_scriva_list_active_profiles", {{"documentId", id}}), ordered_json({"romancier", "academique"}));
    // An empty list is a valid request and clears the set.
    EXPECT_EQ(set(s, id, json::array()), ordered_json::array());
}

TEST(ScrivaProfiles, TrashedMissingAndForeignDocumentsShowNoneAndRefuseChanges) {
    SessionFixture s;
    std::string id = make_document_id(s, {.title = "Roman"});
    set(s, id, {"influenceur"});
    // Trashing hides the active profile without dropping it: the list is empty now and shows
    // influenceur again after the restore.
    s.ok("cmd_scriva_delete_document", {{"id", id}});
    EXPECT_EQ(s.ok("cmd_scriva_list_active_profiles", {{"documentId", id}}), ordered_json::array());
    // A trashed, an unknown and an empty id get the same refusal. With the empty id the message
    // keeps both spaces around the gap.
    for (std::string target : {id, std::string("absent"), std::string("")})
        EXPECT_EQ(s.error("cmd_scriva_set_active_profiles", {{"documentId", target}, {"profiles", {"romancier"}}}),
                  json({{"kind", "NotFound"}, {"message", "scriva_document " + target + " inexistant ou suppr."}}));
    s.ok("cmd_scriva_restore_document", {{"id", id}});
    // The answer also proves that the refused calls above did not write romancier.
    EXPECT_EQ(s.ok("cmd_scriva_list_active_profiles", {{"documentId", id}}), ordered_json({"influenceur"}));

    // The document is live again, so what follows depends on the user alone: reading answers an
    // empty list, while a change is refused even when it asks for no profiles.
    s.login_as(uuid_v7_at(11));
    EXPECT_EQ(s.ok("cmd_scriva_list_active_profiles", {{"documentId", id}}), ordered_json::array());
    EXPECT_EQ(s.error("cmd_scriva_set_active_profiles", {{"documentId", id}, {"profiles", json::array()}})["kind"],
              "NotFound");
}

TEST(ScrivaProfiles, AnUnknownProfileIsRefusedWhileReadingArguments) {
    SessionFixture s;
    std::string id = make_document_id(s, {.title = "Roman"});
    // Names match by exact case. This error is a plain string, unlike the objects with a kind that
    // the command itself answers.
    EXPECT_EQ(s.error("cmd_scriva_set_active_profiles", {{"documentId", id}, {"profiles", {"romancier", "Romancier"}}}),
              "invalid args `profiles` for command `cmd_scriva_set_active_profiles`: unknown variant `Romancier`, "
              "expected one of `romancier`, `influenceur`, `academique`");
    // One bad name rejects the whole request, so the valid romancier beside it is not stored
    // either.
    EXPECT_TRUE(activation_times(s, id).empty());
    s.logout();
    EXPECT_EQ(s.error("cmd_scriva_list_active_profiles", {{"documentId", id}}), json({{"kind", "SessionRequired"}}));
}
