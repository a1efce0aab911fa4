// Deck versions through the dispatcher: large data stored once per deck and put back byte
// for byte, the automatic version's change test, kinds and labels, summaries, blob
// collection, restore refusals, tenants, and the store that must be all-or-nothing.
#include "deckaro/deckaro_factory.h"

#include "core/ids.h"
#include "version_model/blob_refs.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Sends deck version commands through the dispatcher and checks both the answers and the rows left
// in the version and blob tables. A typical test makes a deck holding data strings from image()
// and takes a version, whose deck_json carries references in place of the large strings; a restore
// must put them back. Commands run as the tenant logged in at that moment, so login_as changes
// what later calls can see. Some tests also write rows or triggers straight into the database, to
// reach states the commands would not produce.
std::string image(char fill, size_t bytes) {
    std::string text = "data:image/png;base64,";
    // The size is that of the whole string, its 22-character prefix included: image('b', 4096) is
    // 4096 characters long. A size under 22 would cut the prefix.
    text.resize(bytes, fill);
    return text;
}

// Compact with sorted keys: the form a restore gives back, so byte equality is meaningful.
std::string deck_with_images(std::vector<std::string> const& sources) {
    json deck = {{"slideSize", {{"width", 1280}, {"height", 720}}}, {"slides", json::array()}};
    for (size_t i = 0; i < sources.size(); ++i)
        deck["slides"].push_back(
            {{"id", "s" + std::to_string(i)},
             {"elements", {{{"type", "image"}, {"src", sources[i]}}, {{"type", "text"}, {"text", "Titre"}}}}});
    return deck.dump();
}

// A null kind or label is sent as JSON null, which the command treats as not given: the kind then
// comes out as 'manual' and the label as null.
ordered_json version_of(SessionFixture& s, std::string const& deck_id, json kind = nullptr, json label = nullptr) {
    return s.ok("cmd_deckaro_create_deck_snapshot",
                {{"input", {{"deck_id", deck_id}, {"kind", kind}, {"label", label}}}});
}

// Takes its own connection and gives it up on return. The statements passed by the two helpers
// below name no tenant, so they count the rows of every tenant, whoever is logged in.
int64_t count(SessionFixture& s, std::string const& sql) {
    auto conn = s.conn();
    return conn.query_one(sql)->get<int64_t>(0).value();
}
int64_t blob_rows(SessionFixture& s) { return count(s, "SELECT count(*) FROM deckaro_deck_blobs"); }
int64_t version_rows(SessionFixture& s) { return count(s, "SELECT count(*) FROM deckaro_deck_snapshots"); }

json invalid(std::string message) { return {{"kind", "InvalidInput"}, {"message", std::move(message)}}; }
json not_found(std::string message) { return {{"kind", "NotFound"}, {"message", std::move(message)}}; }

} // namespace

TEST(DeckaroVersions, TheSameLargeImageOnTenSlidesIsStoredOnceAndRestoredByteForByte) {
    SessionFixture s;
    std::string const photo = image('P', 2'000'000);
    // Ten copies of a two-megabyte string, so the deck is over 20 MB while its version needs a
    // single blob.
    std::string const original = deck_with_images(std::vector<std::string>(10, photo));
    std::string id = make_deck_id(s, {.name = "Voyage", .deck_json = original});

    // The spaces around the label are trimmed, and the version records the deck's name as it is
    // now.
    auto version = version_of(s, id, "manual", "  v1  ");
    EXPECT_EQ(version["label"], "v1");
    EXPECT_EQ(version["name"], "Voyage");
    EXPECT_EQ(blob_rows(s), 1);
    std::string reduced = version["deck_json"];
    // Ten references of 77 characters, 13 of prefix and 64 of hash, make 770; the rest of the deck
    // adds under 1,000.
    EXPECT_LT(reduced.size(), 2'000u);
    std::string reference = "varelix-blob:" + blake3_hex(photo);
    size_t citations = 0;
    // Each search resumes one character after the last match, so repeated references are all
    // counted: every slide must cite the blob, not just the first.
    for (size_t at = reduced.find(reference); at != std::string::npos; at = reduced.find(reference, at + 1))
        ++citations;
    EXPECT_EQ(citations, 10u);
    EXPECT_EQ(s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}}), ordered_json::array({version}));

    // Empties the deck, so that everything the restore gives back has to come from the version and
    // its blob.
    auto edited = s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"name", "Voyage 2"}, {"deck_json", "{}"}}}});
    auto restored = s.ok("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", version["id"]}});
    // Compared inside EXPECT_TRUE, so a failure doesn't print two texts of 20 MB.
    EXPECT_TRUE(restored["deck_json"] == original);
    EXPECT_EQ(restored["name"], "Voyage 2"); // the deck keeps its current name
    EXPECT_GE(restored["updated_at"], edited["updated_at"]);
    EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), restored);
    // The list is unchanged: a restore neither alters the version nor adds one of its own.
    EXPECT_EQ(s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}}), ordered_json::array({version}));
}

TEST(DeckaroVersions, OnlyLargeDataStringsBecomeReferences) {
    SessionFixture s;
    struct Case {
        std::string text;
        bool referenced;
    };
    // The limit is inclusive: 4095 characters stay in the text and 4096 become a reference. The
    // third string is far longer but is not a data string, so it stays.
    Case const cases[] = {
        {image('a', 4095), false},
        {image('b', 4096), true},
        {"http://" + std::string(10'000, 'c'), false},
    };
    for (auto const& c : cases) {
        std::string id = make_deck_id(s, {.deck_json = json({{"src", c.text}}).dump()});
        std::string reduced = version_of(s, id)["deck_json"];
        // Not finding the text in the reduced deck means that it was replaced.
        EXPECT_EQ(reduced.find(c.text) == std::string::npos, c.referenced) << c.text.size();
    }
    // One blob over the three decks: the strings left in place stored nothing.
    EXPECT_EQ(blob_rows(s), 1);
}

TEST(DeckaroVersions, AutomaticVersionOnlyWhenTheDeckChanged) {
    SessionFixture s;
    // The 5000-character string is past the limit, so the version holds a reference where the deck
    // holds the text; the change test must see the two as equal.
    std::string id = make_deck_id(s, {.deck_json = "{\"a\":1,\"b\":[" + json(image('x', 5000)).dump() + "]}"});
    auto first = s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}});
    EXPECT_EQ(first["kind"], "auto");
    EXPECT_TRUE(first["label"].is_null());
    // A null answer means that no version was taken, because the newest one already matches the
    // deck.
    EXPECT_TRUE(s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}}).is_null());

    // Member order and spacing are not changes.
    s.ok("cmd_deckaro_update_deck",
         {{"id", id}, {"patch", {{"deck_json", "{ \"b\" : [ " + json(image('x', 5000)).dump() + " ] , \"a\" : 1 }"}}}});
    EXPECT_TRUE(s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}}).is_null());
    EXPECT_EQ(version_rows(s), 1);

    // A variant of the current state is the newest version, so nothing changed since.
    s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"deck_json", "{\"a\":2}"}}}});
    // Taken by hand, yet the automatic version compares against it as well: the newest version
    // counts, whatever its kind.
    version_of(s, id, "variant");
    EXPECT_TRUE(s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}}).is_null());
    s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"deck_json", "{\"a\":3}"}}}});
    EXPECT_EQ(s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}})["deck_json"], "{\"a\":3}");
    // The first automatic version, the variant and the last automatic one. The calls that answered
    // null added no row.
    EXPECT_EQ(version_rows(s), 3);
}

// A page that only needs the versions' times asks for them without the deck texts.
TEST(DeckaroVersions, VersionsCanBeAnsweredWithoutTheirTexts) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.deck_json = deck_with_images({image('x', 5000)})});
    // This command takes withPayload, while the list command below takes withPayloads.
    auto taken = s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}, {"withPayload", false}});
    EXPECT_FALSE(taken.contains("deck_json"));
    EXPECT_EQ(taken["kind"], "auto");
    version_of(s, id, nullptr, "Jalon");

    auto whole = s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}});
    auto heads = s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}, {"withPayloads", false}});
    ASSERT_EQ(heads.size(), 2u);
    // Each short answer must equal the full one less deck_json, so dropping the text loses no
    // other member and keeps the order.
    for (size_t i = 0; i < heads.size(); ++i) {
        auto expected = whole[i];
        expected.erase("deck_json");
        EXPECT_EQ(heads[i], expected);
    }
    // The newest version comes first: the one labelled Jalon is at 0 and the automatic one, taken
    // before it, at 1.
    EXPECT_EQ(heads[1]["id"], taken["id"]);
    // The flag must be a JSON boolean; 0 is refused rather than read as false.
    EXPECT_EQ(s.error("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}, {"withPayload", 0}}),
              "invalid args `withPayload` for command `cmd_deckaro_auto_deck_snapshot`: invalid type: integer `0`, "
              "expected a boolean");
}

TEST(DeckaroVersions, KindsLabelsAndRenaming) {
    SessionFixture s;
    std::string id = make_deck_id(s);
    EXPECT_EQ(version_of(s, id)["kind"], "manual");
    // A label of nothing but spaces is trimmed to nothing and stored as null.
    EXPECT_TRUE(version_of(s, id, "variant", "   ")["label"].is_null());
    // The limit counts characters, not bytes: 200 of these letters take 400 bytes in UTF-8 and are
    // accepted, while 201 are refused.
    std::string accents_200;
    for (int i = 0; i < 200; ++i)
        accents_200 += "é";
    EXPECT_EQ(version_of(s, id, "auto", accents_200)["label"], accents_200);
    EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", id}, {"label", accents_200 + "é"}}}}),
              invalid("nom de version trop long"));
    // A kind must match exactly: unlike a label, it is not trimmed, and case matters.
    for (std::string bad : {"Auto", " auto", "brouillon"})
        EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", id}, {"kind", bad}}}}),
                  invalid("snapshot kind must be 'auto', 'manual' or 'variant', got '" + bad + "'"));
    // The kind, then the label, are checked before the deck id.
    EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot",
                      {{"input", {{"deck_id", ""}, {"kind", "brouillon"}, {"label", accents_200 + "é"}}}}),
              invalid("snapshot kind must be 'auto', 'manual' or 'variant', got 'brouillon'"));
    EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", ""}, {"label", accents_200 + "é"}}}}),
              invalid("nom de version trop long"));
    // Only the three accepted calls left a row; the refused ones stored nothing.
    EXPECT_EQ(version_rows(s), 3);

    struct Case {
        char const* kind;
        json label;
        json want_label;
        char const* want_kind;
    };
    // Naming an automatic version turns it into a manual one. Without a label it stays automatic,
    // and a named variant remains a variant.
    Case const cases[] = {
        {"auto", "  Jalon  ", "Jalon", "manual"},
        {"auto", nullptr, nullptr, "auto"},
        {"manual", nullptr, nullptr, "manual"},
        {"variant", "Piste", "Piste", "variant"},
    };
    for (auto const& c : cases) {
        std::string version = version_of(s, id, c.kind)["id"];
        EXPECT_TRUE(s.ok("cmd_deckaro_rename_deck_snapshot", {{"id", version}, {"label", c.label}}).is_null());
        // The rename answers null, so its effect is read from the table.
        auto conn = s.conn();
        auto row = conn.query_one("SELECT label, kind FROM deckaro_deck_snapshots WHERE id = :id", {{":id", version}});
        // The marker keeps NULL apart from an empty label, which would otherwise compare equal.
        EXPECT_EQ(row->get<std::optional<std::string>>(0).value().value_or("<null>"),
                  c.want_label.is_null() ? "<null>" : c.want_label.get<std::string>());
        EXPECT_EQ(row->get<std::string>(1).value(), c.want_kind) << c.kind;
    }
    EXPECT_EQ(s.error("cmd_deckaro_rename_deck_snapshot", {{"id", "x"}, {"label", "a"}}), not_found("version x"));
}

TEST(DeckaroVersions, EmptyAndUnknownIdentifiers) {
    SessionFixture s;
    struct Case {
        char const* command;
        json args;
        json want;
    };
    // An empty identifier is refused as invalid input before any lookup; one that is set but
    // unknown is not found. The message names what was looked for: the deck when creating, the
    // version when restoring or deleting.
    Case const cases[] = {
        {"cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", ""}}}}, invalid("identifiant vide")},
        {"cmd_deckaro_auto_deck_snapshot", {{"deckId", ""}}, invalid("identifiant vide")},
        {"cmd_deckaro_list_deck_snapshots", {{"deckId", ""}}, invalid("identifiant vide")},
        {"cmd_deckaro_rename_deck_snapshot", {{"id", ""}}, invalid("identifiant vide")},
        {"cmd_deckaro_restore_deck_snapshot", {{"snapshotId", ""}}, invalid("identifiant vide")},
        {"cmd_deckaro_delete_deck_snapshot", {{"id", ""}}, invalid("identifiant vide")},
        {"cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", "d"}}}}, not_found("présentation d")},
        {"cmd_deckaro_auto_deck_snapshot", {{"deckId", "d"}}, not_found("présentation d")},
        {"cmd_deckaro_restore_deck_snapshot", {{"snapshotId", "v"}}, not_found("version v")},
        {"cmd_deckaro_delete_deck_snapshot", {{"id", "v"}}, not_found("version v")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error(c.command, c.args), c.want) << c.command << " " << c.args.dump();
    // Listing is the exception: an unknown deck gives an empty list, not an error.
    EXPECT_EQ(s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", "d"}}), ordered_json::array());
}

TEST(DeckaroVersions, DeletingCollectsOnlyTheBlobsNoVersionCites) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.deck_json = deck_with_images({image('A', 5000)})});
    auto first = version_of(s, id);
    // The deck now holds both images. The second version stores only B, since A is already there
    // for this deck.
    s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"deck_json", deck_with_images({image('A', 5000), image('B', 5000)})}}}});
    auto second = version_of(s, id);
    std::string other = make_deck_id(s, {.deck_json = deck_with_images({image('A', 5000)})});
    version_of(s, other);
    EXPECT_EQ(blob_rows(s), 3); // A and B for the first deck, A again for the other

    EXPECT_TRUE(s.ok("cmd_deckaro_delete_deck_snapshot", {{"id", second["id"]}}).is_null());
    EXPECT_EQ(blob_rows(s), 2); // B went; A is still cited by the first version
    s.ok("cmd_deckaro_delete_deck_snapshot", {{"id", first["id"]}});
    EXPECT_EQ(blob_rows(s), 1); // only the other deck's copy remains
    // A second delete of the same version is reported as not found instead of passing silently.
    EXPECT_EQ(s.error("cmd_deckaro_delete_deck_snapshot", {{"id", first["id"]}}),
              not_found("version " + first["id"].get<std::string>()));
}

TEST(DeckaroVersions, RestoreRefusalsLeaveTheDeckAsItWas) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.deck_json = "{\"v\":1}"});
    // Has the length of a real hash, but no blob is stored under it.
    std::string const hash = std::string(64, 'e');
    std::string const typed = "varelix-blob:mon texte";
    {
        auto conn = s.conn();
        // Inserted directly, because a version taken by command stores the blobs it cites. The
        // connection itself supplies :thex, and the block gives it up before the next command.
        ASSERT_TRUE(conn.execute(
            "INSERT INTO deckaro_deck_snapshots (id, tenant_id, deck_id, name, deck_json, snapshot_at, kind) VALUES "
            "('orphan', :thex, :deck, 'n', :missing, 1, 'manual'), ('typed', :thex, :deck, 'n', :typed, 2, 'manual')",
            {{":deck", id},
             {":missing", json({{"src", "varelix-blob:" + hash}}).dump()},
             {":typed", json({{"text", typed}}).dump()}}));
    }
    auto before = s.ok("cmd_deckaro_get_deck", {{"id", id}});
    // The restore fails on the missing blob instead of writing the bare reference into the deck,
    // which must read exactly as before.
    EXPECT_EQ(s.error("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", "orphan"}}),
              json({{"kind", "Internal"}, {"message", "contenu de version introuvable : " + hash}}));
    EXPECT_EQ(s.ok("cmd_deckaro_get_deck", {{"id", id}}), before);

    // Text that merely begins with the prefix is the user's own, not a reference.
    EXPECT_EQ(s.ok("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", "typed"}})["deck_json"],
              json({{"text", typed}}).dump());

    // Taken while the deck is still live, so the refusal below concerns the trashed deck and not
    // the version. With the two inserted rows it makes the three versions listed at the end.
    auto kept = version_of(s, id);
    s.ok("cmd_deckaro_delete_deck", {{"id", id}});
    EXPECT_EQ(s.error("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", kept["id"]}}),
              not_found("présentation " + id));
    EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", id}}}}), not_found("présentation " + id));
    // The versions of a trashed deck stay listed and can still be renamed.
    EXPECT_EQ(s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}}).size(), 3u);
    s.ok("cmd_deckaro_rename_deck_snapshot", {{"id", kept["id"]}, {"label", "gardée"}});
}

TEST(DeckaroVersions, Summaries) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_deckaro_deck_snapshot_summaries"), ordered_json::array());
    // Has no version, so it gets no summary: four decks, but three entries below.
    make_deck_id(s, {.name = "Sans version"});
    std::string variants = make_deck_id(s);
    std::string milestones = make_deck_id(s);
    std::string tied = make_deck_id(s);
    {
        auto conn = s.conn();
        // The rows differ in kind, label and time so that each figure has a row to leave out; t1
        // and t2 share the time 7, which leaves their ids to decide.
        ASSERT_TRUE(conn.execute(
            "INSERT INTO deckaro_deck_snapshots (id, tenant_id, deck_id, name, deck_json, label, snapshot_at, kind) "
            "VALUES ('v1', :thex, :variants, 'n', '{}', 'p', 10, 'variant'), "
            "('v2', :thex, :variants, 'n', '{}', NULL, 30, 'variant'), "
            "('m1', :thex, :milestones, 'n', '{}', 'Bêta', 10, 'manual'), "
            "('m2', :thex, :milestones, 'n', '{}', NULL, 20, 'manual'), "
            "('m3', :thex, :milestones, 'n', '{}', NULL, 40, 'auto'), "
            "('m4', :thex, :milestones, 'n', '{}', 'x', 50, 'variant'), "
            "('t1', :thex, :tied, 'n', '{}', 'petit id', 7, 'manual'), "
            "('t2', :thex, :tied, 'n', '{}', 'grand id', 7, 'manual')",
            {{":variants", variants}, {":milestones", milestones}, {":tied", tied}}));
    }
    s.ok("cmd_deckaro_delete_deck", {{"id", tied}}); // a trashed deck keeps its summary
    std::map<std::string, ordered_json> by_deck;
    for (auto const& row : s.ok("cmd_deckaro_deck_snapshot_summaries"))
        by_deck[row["deck_id"]] = row;
    ASSERT_EQ(by_deck.size(), 3u);
    // Compared as text, so the order of the members counts too. Variants are counted apart from
    // versions, which gives 0 and 2, and the label 'p' on a variant makes no milestone, yet
    // last_at still takes the variant's 30.
    EXPECT_EQ(by_deck[variants].dump(), ordered_json({{"deck_id", variants},
                                                      {"versions", 0},
                                                      {"milestones", 0},
                                                      {"variants", 2},
                                                      {"last_milestone", nullptr},
                                                      {"last_at", 30}})
                                            .dump());
    // m1, m2 and m3; the variant m4 is counted elsewhere.
    EXPECT_EQ(by_deck[milestones]["versions"], 3);
    // The manual ones, m1 and m2, labelled or not; the automatic m3 is left out.
    EXPECT_EQ(by_deck[milestones]["milestones"], 2);
    // The latest manual version that has a label: m2 is newer but has none, and m4 has one but is
    // a variant.
    EXPECT_EQ(by_deck[milestones]["last_milestone"], "Bêta");
    // From m4: the last time covers every kind, variants included.
    EXPECT_EQ(by_deck[milestones]["last_at"], 50);
    // Both versions are at time 7, so the greater id, t2, wins.
    EXPECT_EQ(by_deck[tied]["last_milestone"], "grand id");

    s.login_as(uuid_v7_at(5));
    EXPECT_EQ(s.ok("cmd_deckaro_deck_snapshot_summaries"), ordered_json::array());
}

TEST(DeckaroVersions, AnotherTenantsVersionsAndDecksAreAbsent) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.deck_json = deck_with_images({image('T', 5000)})});
    std::string version = version_of(s, id)["id"];
    s.login_as(uuid_v7_at(4));
    // Another tenant's version gets the same answer as one that doesn't exist, so the caller can't
    // tell the two apart.
    EXPECT_EQ(s.error("cmd_deckaro_rename_deck_snapshot", {{"id", version}, {"label", "vol"}}), not_found("version " + version));
    EXPECT_EQ(s.error("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", version}}), not_found("version " + version));
    EXPECT_EQ(s.error("cmd_deckaro_delete_deck_snapshot", {{"id", version}}), not_found("version " + version));
    EXPECT_EQ(s.error("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}}), not_found("présentation " + id));
    EXPECT_EQ(s.ok("cmd_deckaro_list_deck_snapshots", {{"deckId", id}}), ordered_json::array());
    // The first tenant's version and its blob, one row each, are untouched; these counts see them
    // in spite of the new login.
    EXPECT_EQ(version_rows(s) + blob_rows(s), 2);
}

// A version row that cannot be written takes its blob rows with it, and a collection that
// cannot run leaves the version in place.
TEST(DeckaroVersions, StoreAndDeleteAreAllOrNothing) {
    SessionFixture s;
    std::string id = make_deck_id(s, {.deck_json = deck_with_images({image('C', 5000)})});
    auto kept = version_of(s, id);
    {
        auto conn = s.conn();
        // RAISE(ABORT) undoes just the statement that fails and leaves an open transaction open. A
        // blob written earlier in the same command goes away only if the whole transaction is
        // rolled back.
        ASSERT_TRUE(conn.connection().execute_batch(
            "CREATE TRIGGER refuse_versions BEFORE INSERT ON deckaro_deck_snapshots "
            "BEGIN SELECT RAISE(ABORT, 'version refusée'); END;"));
    }
    s.ok("cmd_deckaro_update_deck", {{"id", id}, {"patch", {{"deck_json", deck_with_images({image('D', 5000)})}}}});
    EXPECT_EQ(s.error("cmd_deckaro_auto_deck_snapshot", {{"deckId", id}}),
              json({{"kind", "DatabaseError"}, {"message", "version refusée"}}));
    EXPECT_EQ(blob_rows(s), 1); // D's blob was rolled back with its version
    {
        auto conn = s.conn();
        // Versions can be written again, but blobs can no longer be deleted. The kept version is
        // the only one citing C, so deleting it gives the collection a row to remove and sets off
        // the trigger.
        ASSERT_TRUE(conn.connection().execute_batch(
            "DROP TRIGGER refuse_versions;"
            "CREATE TRIGGER refuse_collect BEFORE DELETE ON deckaro_deck_blobs "
            "BEGIN SELECT RAISE(ABORT, 'collecte refusée'); END;"));
    }
    EXPECT_EQ(s.error("cmd_deckaro_delete_deck_snapshot", {{"id", kept["id"]}}),
              json({{"kind", "DatabaseError"}, {"message", "collecte refusée"}}));
    EXPECT_EQ(version_rows(s), 1);
    // The deck holds D by now, so getting C back shows that both the version and its blob outlived
    // the failed delete.
    EXPECT_EQ(s.ok("cmd_deckaro_restore_deck_snapshot", {{"snapshotId", kept["id"]}})["deck_json"],
              deck_with_images({image('C', 5000)}));
}

// The store takes any JSON, but writing a reduced deck back needs a stack frame per level:
// a version of a deck nested a million deep used to bring the whole program down.
TEST(DeckaroVersions, ADeckNestedTooDeepIsRefusedInsteadOfCrashing) {
    SessionFixture s;
    size_t const depth = 1'000'000;
    // Making the deck succeeds; it is taking a version of it that must be refused, with an error
    // and no row.
    std::string id = make_deck_id(s, {.deck_json = std::string(depth, '[') + std::string(depth, ']')});
    EXPECT_EQ(s.error("cmd_deckaro_create_deck_snapshot", {{"input", {{"deck_id", id}}}}),
              json({{"kind", "Internal"}, {"message", "présentation illisible : nested deeper than 1000 levels"}}));
    EXPECT_EQ(version_rows(s), 0);
    // Exactly 1000 levels still pass: the limit refuses only what is deeper.
    std::string shallow = make_deck_id(s, {.deck_json = std::string(1000, '[') + std::string(1000, ']')});
    EXPECT_EQ(s.ok("cmd_deckaro_auto_deck_snapshot", {{"deckId", shallow}})["kind"], "auto");
}
