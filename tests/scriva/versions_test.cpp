// Document versions through the dispatcher: blobs stored once per document and put back
// byte for byte, collection, kinds and labels, summaries, and the write paths that must
// be all-or-nothing.
#include "scriva/scriva_factory.h"
#include "version_model/blob_refs.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The size is that of the whole string: the prefix takes 22 characters and the fill the other 4978
// of the default 5000. Equal fills give equal strings and so share one blob, while different fills
// give different blobs. A size under 22 would cut the prefix.
std::string image(char fill, size_t bytes = 5000) {
    std::string text = "data:image/png;base64,";
    text.resize(bytes, fill);
    return text;
}

// Compact with sorted keys: the form a version gives back, so byte equality is meaningful.
std::string content_with_images(std::vector<std::string> const& sources) {
    json content = {{"type", "doc"}, {"content", json::array()}};
    for (auto const& source : sources)
        content["content"].push_back({{"type", "image"}, {"attrs", {{"src", source}}}});
    return content.dump();
}

// The defaults send explicit nulls, and a null kind becomes "manual". The answer holds the stored
// form of the content, with references where the images were; cmd_scriva_get_snapshot gives the
// images back.
ordered_json snapshot(SessionFixture& s, std::string const& document_id, json kind = nullptr, json label = nullptr) {
    return s.ok("cmd_scriva_create_snapshot",
                {{"input", {{"document_id", document_id}, {"kind", kind}, {"label", label}}}});
}

// The SQL must give a row with an integer in its first column.
int64_t count(SessionFixture& s, std::string const& sql) {
    auto conn = s.conn();
    return conn.query_one(sql)->get<int64_t>(0).value();
}

// Counts over all documents, so a test with two documents sees the sum of their blobs.
int64_t blob_rows(SessionFixture& s) { return count(s, "SELECT count(*) FROM scriva_snapshot_blobs"); }

} // namespace

TEST(ScrivaVersions, TwoIdenticalImagesAreStoredOnceAndComeBackByteForByte) {
    SessionFixture s;
    std::string original = content_with_images({image('A'), image('A')});
    std::string id = make_document_id(s, {.content_json = original, .content_text = "texte"});
    auto version = snapshot(s, id, "auto");

    EXPECT_EQ(blob_rows(s), 1);
    std::string stored = version["content_json"];
    // The hash covers the whole data URI, its "data:image/png;base64," start included, not just
    // the payload.
    std::string reference = "varelix-blob:" + blake3_hex(image('A'));
    // Two images of 5000 characters went in, so a size under 400 shows that both were taken out of
    // the stored text.
    EXPECT_LT(stored.size(), 400u);
    EXPECT_NE(stored.find(reference), stored.rfind(reference)); // referenced twice
    // The list answers the stored form with its references, exactly as creation did.
    EXPECT_EQ(s.ok("cmd_scriva_list_snapshots", {{"documentId", id}})[0], version);

    auto read = s.ok("cmd_scriva_get_snapshot", {{"snapshotId", version["id"]}});
    EXPECT_EQ(read["content_json"], original);
    // Puts the stored form back in place of the rebuilt content, the one field meant to differ, so
    // the comparison covers the others.
    read["content_json"] = version["content_json"];
    EXPECT_EQ(read, version);

    // Both fields are overwritten, the text with null, so the restore has to bring back each of
    // them.
    s.ok("cmd_scriva_update_document", {{"id", id}, {"patch", {{"content_json", "{}"}, {"content_text", nullptr}}}});
    auto restored = s.ok("cmd_scriva_restore_snapshot", {{"snapshotId", version["id"]}});
    EXPECT_EQ(restored["content_json"], original);
    EXPECT_EQ(restored["content_text"], "texte");
    // Reads the document again, to show that the restore was written and not only answered.
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", id}}), restored);
}

// The blob count goes 3, 2, 1: a blob goes when the last version of its own document that refers
// to it goes, and the same image in another document does not count as a use.
TEST(ScrivaVersions, DeletingTheLastVersionUsingABlobCollectsIt) {
    SessionFixture s;
    std::string id = make_document_id(s, {.content_json = content_with_images({image('A')}), .content_text = "texte"});
    auto first = snapshot(s, id);
    s.ok("cmd_scriva_update_document",
         {{"id", id}, {"patch", {{"content_json", content_with_images({image('A'), image('B')})}}}});
    auto second = snapshot(s, id);
    std::string other =
        make_document_id(s, {.content_json = content_with_images({image('A')}), .content_text = "texte"});
    // The same image A, but blobs are kept per document, so this adds a row instead of sharing the
    // first document's.
    snapshot(s, other);
    EXPECT_EQ(blob_rows(s), 3); // A and B for the first document, A again for the other

    EXPECT_TRUE(s.ok("cmd_scriva_delete_snapshot", {{"id", second["id"]}}).is_null());
    EXPECT_EQ(blob_rows(s), 2); // B went; A is still used by the first version
    s.ok("cmd_scriva_delete_snapshot", {{"id", first["id"]}});
    EXPECT_EQ(blob_rows(s), 1); // only the other document's copy remains
    // A version already deleted is an error, not a silent success, and the message is the bare id.
    EXPECT_EQ(s.error("cmd_scriva_delete_snapshot", {{"id", first["id"]}}),
              json({{"kind", "NotFound"}, {"message", first["id"]}}));
}

TEST(ScrivaVersions, KindsLabelsAndIdentifiers) {
    SessionFixture s;
    // Not JSON, yet it holds the reference prefix: taking versions of it works, as the calls below
    // show, and only reading one back fails.
    std::string id = make_document_id(s, {.content_json = "pas du json varelix-blob:", .content_text = "texte"});
    EXPECT_EQ(snapshot(s, id)["kind"], "manual");
    // An empty label given at creation stays an empty string, whereas renaming to a blank label
    // stores null.
    auto labelled = snapshot(s, id, "variant", "");
    EXPECT_EQ(labelled["kind"], "variant");
    EXPECT_EQ(labelled["label"], "");
    // Kinds match by exact case, and the empty string is refused although null is accepted as
    // "manual".
    for (std::string bad : {"Auto", "", "brouillon"})
        EXPECT_EQ(s.error("cmd_scriva_create_snapshot", {{"input", {{"document_id", id}, {"kind", bad}}}}),
                  json({{"kind", "InvalidInput"},
                        {"message", "snapshot kind must be 'auto', 'manual' or 'variant', got '" + bad + "'"}}));

    // A content that is not JSON is stored as it is; with the prefix inside, reading it fails.
    auto raw = snapshot(s, id);
    EXPECT_EQ(raw["content_json"], "pas du json varelix-blob:");
    auto unreadable = s.error("cmd_scriva_get_snapshot", {{"snapshotId", raw["id"]}});
    EXPECT_EQ(unreadable["kind"], "Internal");
    // Only the start of the message is fixed; what follows the colon is left open.
    EXPECT_TRUE(unreadable["message"].get<std::string>().starts_with("version illisible : "));

    // One refused call: the command, its arguments and the whole error object expected.
    struct Case {
        char const* command;
        json args;
        json want;
    };
    // For each id the rule is the same: empty is InvalidInput and names the field, while a space
    // or an unknown id is looked up as given and is NotFound with the id as message. The rename
    // with an empty id also leaves out the label, and the answer is still about the id.
    Case const cases[] = {
        {"cmd_scriva_create_snapshot",
         {{"input", {{"document_id", ""}}}},
         {{"kind", "InvalidInput"}, {"message", "empty document_id"}}},
        {"cmd_scriva_create_snapshot", {{"input", {{"document_id", " "}}}}, {{"kind", "NotFound"}, {"message", " "}}},
        {"cmd_scriva_list_snapshots",
         {{"documentId", ""}},
         {{"kind", "InvalidInput"}, {"message", "empty document_id"}}},
        {"cmd_scriva_get_snapshot", {{"snapshotId", ""}}, {{"kind", "InvalidInput"}, {"message", "empty snapshot_id"}}},
        {"cmd_scriva_get_snapshot", {{"snapshotId", " "}}, {{"kind", "NotFound"}, {"message", " "}}},
        {"cmd_scriva_restore_snapshot",
         {{"snapshotId", ""}},
         {{"kind", "InvalidInput"}, {"message", "empty snapshot_id"}}},
        {"cmd_scriva_restore_snapshot", {{"snapshotId", "x"}}, {{"kind", "NotFound"}, {"message", "x"}}},
        {"cmd_scriva_delete_snapshot", {{"id", ""}}, {{"kind", "InvalidInput"}, {"message", "empty id"}}},
        {"cmd_scriva_rename_snapshot", {{"id", ""}}, {{"kind", "InvalidInput"}, {"message", "empty id"}}},
        {"cmd_scriva_rename_snapshot", {{"id", "x"}, {"label", "a"}}, {{"kind", "NotFound"}, {"message", "x"}}},
    };
    // The command and its arguments are printed on failure, since the cases share one line.
    for (auto const& c : cases)
        EXPECT_EQ(s.error(c.command, c.args), c.want) << c.command << " " << c.args.dump();
    // Listing differs from the other commands: an unknown document has no versions, which is an
    // empty list and not an error.
    EXPECT_EQ(s.ok("cmd_scriva_list_snapshots", {{"documentId", " "}}), ordered_json::array());
}

// A user's own text that begins with the prefix is not a reference: the version stays
// readable and restorable.
TEST(ScrivaVersions, TypedTextStartingWithThePrefixDoesNotBreakAVersion) {
    SessionFixture s;
    // What follows the prefix is not the hash of a stored blob. The string has to pass unchanged
    // through taking, reading and restoring, instead of failing as a reference to a missing blob.
    std::string original = json({{"text", "varelix-blob:mon texte"}}).dump();
    std::string id = make_document_id(s, {.content_json = original, .content_text = "texte"});
    auto version = snapshot(s, id);
    EXPECT_EQ(s.ok("cmd_scriva_get_snapshot", {{"snapshotId", version["id"]}})["content_json"], original);
    EXPECT_EQ(s.ok("cmd_scriva_restore_snapshot", {{"snapshotId", version["id"]}})["content_json"], original);
}

// Restoring into a document in the trash used to answer success while writing nothing.
TEST(ScrivaVersions, RestoringAVersionOfATrashedDocumentIsRefused) {
    SessionFixture s;
    // The version holds v 1 and the document later v 2, so a restore that wrote anything would
    // show in the document.
    std::string id = make_document_id(s, {.content_json = "{\"v\":1}", .content_text = "texte"});
    auto version = snapshot(s, id);
    s.ok("cmd_scriva_update_document", {{"id", id}, {"patch", {{"content_json", "{\"v\":2}"}}}});
    s.ok("cmd_scriva_delete_document", {{"id", id}});
    // Read after the trashing, which itself changes deleted_at and updated_at; the comparison
    // below then isolates the refused restore.
    auto before = s.ok("cmd_scriva_get_document", {{"id", id}});

    EXPECT_EQ(s.error("cmd_scriva_restore_snapshot", {{"snapshotId", version["id"]}}),
              json({{"kind", "InvalidInput"},
                    {"message", "document dans la corbeille : restaurez-le avant de restaurer une de ses versions"}}));
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", id}}), before);
    // A version of a trashed document can still be taken and read.
    auto taken = snapshot(s, id);
    // The version taken in the trash holds v 2, the document's content at that moment, and not
    // that of the earlier version.
    EXPECT_EQ(s.ok("cmd_scriva_get_snapshot", {{"snapshotId", taken["id"]}})["content_json"], "{\"v\":2}");
}

// A version row that cannot be written takes its blob rows with it, and a collection that
// cannot run leaves the version in place: neither leaves a half-done state behind.
TEST(ScrivaVersions, CreateAndDeleteAreAllOrNothing) {
    SessionFixture s;
    std::string id = make_document_id(s, {.content_json = content_with_images({image('C')}), .content_text = "texte"});
    // Made before the triggers exist. It holds image C, the one blob that both failures must leave
    // in place.
    auto kept = snapshot(s, id);
    {
        auto conn = s.conn();
        // In SQLite, RAISE(ABORT) undoes just the statement that failed; earlier statements of the
        // same transaction stay until it is rolled back. Blob rows already inserted for the
        // version therefore vanish only if the command runs both inserts in one transaction and
        // rolls it back.
        ASSERT_TRUE(conn.connection().execute_batch(
            "CREATE TRIGGER refuse_versions BEFORE INSERT ON scriva_document_snapshots "
            "BEGIN SELECT RAISE(ABORT, 'version refusée'); END;"));
    }
    // A new image is needed here: C already has its blob row, so a version with C would add none
    // and the count could not reveal a missing rollback.
    s.ok("cmd_scriva_update_document", {{"id", id}, {"patch", {{"content_json", content_with_images({image('D')})}}}});
    EXPECT_EQ(s.error("cmd_scriva_create_snapshot", {{"input", {{"document_id", id}}}}),
              json({{"kind", "DatabaseError"}, {"message", "version refusée"}}));
    EXPECT_EQ(blob_rows(s), 1); // D's blob was rolled back with its version

    {
        auto conn = s.conn();
        // The first trigger is dropped so that just the collection fails. Deleting the only
        // version that uses C leaves its blob without a use, so the collection tries to delete
        // that row and trips the second trigger.
        ASSERT_TRUE(conn.connection().execute_batch(
            "DROP TRIGGER refuse_versions;"
            "CREATE TRIGGER refuse_collect BEFORE DELETE ON scriva_snapshot_blobs "
            "BEGIN SELECT RAISE(ABORT, 'collecte refusée'); END;"));
    }
    EXPECT_EQ(s.error("cmd_scriva_delete_snapshot", {{"id", kept["id"]}}),
              json({{"kind", "DatabaseError"}, {"message", "collecte refusée"}}));
    // The version row is back in the list, so its deletion was undone together with the failed
    // collection.
    EXPECT_EQ(s.ok("cmd_scriva_list_snapshots", {{"documentId", id}}).size(), 1u);
    // The full content comes back, so the blob row survived as well and the version is not left
    // with a dangling reference.
    EXPECT_EQ(s.ok("cmd_scriva_get_snapshot", {{"snapshotId", kept["id"]}})["content_json"],
              content_with_images({image('C')}));
}

TEST(ScrivaVersions, RenamingAndSummaries) {
    SessionFixture s;
    // A user without versions gets an empty list, not an error.
    EXPECT_EQ(s.ok("cmd_scriva_snapshot_summaries"), ordered_json::array());
    std::string id = make_document_id(s, {.content_json = "{}", .content_text = "texte"});
    auto automatic = snapshot(s, id, "auto");
    auto named = snapshot(s, id, "manual", "Jalon");
    auto unnamed = snapshot(s, id, "manual");
    auto variant = snapshot(s, id, "variant");
    {
        auto conn = s.conn();
        // The versions get the times 100 to 103 in the order of the list, automatic first and
        // variant last, so which one is the latest does not depend on how fast the test ran.
        int64_t at = 100;
        for (auto const& v : {automatic, named, unnamed, variant})
            (void)conn.execute("UPDATE scriva_document_snapshots SET snapshot_at = :at WHERE id = :id",
                               {{":at", at++}, {":id", v["id"].get<std::string>()}});
    }
    auto summaries = s.ok("cmd_scriva_snapshot_summaries");
    ASSERT_EQ(summaries.size(), 1u);
    // The automatic and the two manual versions make 3; the variant is counted apart. Both manual
    // ones are milestones, named or not. last_milestone is "Jalon" from time 101, although the
    // unnamed milestone at 102 is newer, and last_at is the variant's 103. Comparing the dumps
    // checks the order of the keys too.
    EXPECT_EQ(summaries[0].dump(), ordered_json({{"document_id", id}, {"versions", 3}, {"milestones", 2},
                                                 {"variants", 1}, {"last_milestone", "Jalon"}, {"last_at", 103}})
                                       .dump());

    // Naming an automatic version makes it a milestone; clearing the name keeps the kind.
    EXPECT_TRUE(s.ok("cmd_scriva_rename_snapshot", {{"id", automatic["id"]}, {"label", "  Premier jet  "}}).is_null());
    auto after = s.ok("cmd_scriva_get_snapshot", {{"snapshotId", automatic["id"]}});
    // The label is trimmed before it is stored.
    EXPECT_EQ(after["label"], "Premier jet");
    EXPECT_EQ(after["kind"], "manual");
    // Spaces alone trim to nothing, which clears the label to null. The kind does not go back to
    // "auto".
    s.ok("cmd_scriva_rename_snapshot", {{"id", automatic["id"]}, {"label", "   "}});
    after = s.ok("cmd_scriva_get_snapshot", {{"snapshotId", automatic["id"]}});
    EXPECT_TRUE(after["label"].is_null());
    EXPECT_EQ(after["kind"], "manual");
    // Naming turns an automatic version into a manual one, but a variant stays a variant.
    s.ok("cmd_scriva_rename_snapshot", {{"id", variant["id"]}, {"label", "Variante"}});
    EXPECT_EQ(s.ok("cmd_scriva_get_snapshot", {{"snapshotId", variant["id"]}})["kind"], "variant");

    // 200 euro signs are 600 bytes in UTF-8. That this label is accepted and one more sign is
    // refused shows that the limit of 200 counts characters, not bytes.
    std::string two_hundred;
    for (int i = 0; i < 200; ++i)
        two_hundred += "€";
    s.ok("cmd_scriva_rename_snapshot", {{"id", named["id"]}, {"label", two_hundred}});
    EXPECT_EQ(s.error("cmd_scriva_rename_snapshot", {{"id", named["id"]}, {"label", two_hundred + "€"}}),
              json({{"kind", "InvalidInput"}, {"message", "snapshot label too long"}}));

    // Another user sees no summaries, and renaming answers NotFound as for an unknown id, even
    // when the call would just clear the label.
    s.login_as(uuid_v7_at(3));
    EXPECT_EQ(s.ok("cmd_scriva_snapshot_summaries"), ordered_json::array());
    EXPECT_EQ(s.error("cmd_scriva_rename_snapshot", {{"id", named["id"]}, {"label", nullptr}}),
              json({{"kind", "NotFound"}, {"message", named["id"]}}));
}
