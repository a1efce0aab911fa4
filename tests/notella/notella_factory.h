// Notes for the command-level tests: created through the real commands, with the stored
// links read back from the database where no reply shows them.
#pragma once

#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace varelix::testing {

// Tests fill this with designated initialisers, which must follow the declaration order: title,
// content_md, content_text. content_text is json so that it can be null as well as a string.
struct NoteFields {
    std::string title = "Note";
    std::string content_md = "";
    nlohmann::json content_text = nullptr;
};

// Sends all three keys each time, with content_text as null when unset. Tests about missing keys
// call the command directly.
inline nlohmann::ordered_json make_note(SessionFixture& s, NoteFields const& fields) {
    return s.ok(
        "cmd_notella_create_note",
        {{"input", {{"title", fields.title}, {"content_md", fields.content_md}, {"content_text", fields.content_text}}}});
}

inline std::string make_note_id(SessionFixture& s, std::string const& title, std::string const& content_md = "") {
    return make_note(s, {.title = title, .content_md = content_md})["id"];
}

// Forwards the patch untouched, so a field left out of it is also absent from the call.
inline nlohmann::ordered_json update_note(SessionFixture& s, std::string const& id, nlohmann::json patch) {
    return s.ok("cmd_notella_update_note", {{"id", id}, {"patch", std::move(patch)}});
}

// target_note_id is empty when the stored link points to no note. Equality covers created_at too,
// so comparing whole links needs known times.
struct StoredLink {
    std::string target_title;
    std::optional<std::string> target_note_id;
    std::string context;
    int64_t created_at = 0;
    bool operator==(StoredLink const&) const = default;
};

// The source's stored links in insertion order.
inline std::vector<StoredLink> stored_links(SessionFixture& s, std::string const& source_id) {
    auto conn = s.conn();
    auto rows = conn.query(
        "SELECT target_title, target_note_id, context, created_at FROM notella_links WHERE source_note_id = :s "
        "ORDER BY rowid",
        {{":s", source_id}});
    // The column numbers below follow the SELECT list, so the two must change together.
    std::vector<StoredLink> links;
    for (auto const& row : *rows)
        links.push_back({*row.get<std::string>(0), *row.get<std::optional<std::string>>(1), *row.get<std::string>(2),
                         *row.get<int64_t>(3)});
    return links;
}

// Keeps the insertion order and the repeats of stored_links, so [[X]] written twice gives two
// entries.
inline std::vector<std::string> link_targets(SessionFixture& s, std::string const& source_id) {
    std::vector<std::string> targets;
    for (auto const& link : stored_links(s, source_id))
        targets.push_back(link.target_title);
    return targets;
}

// Counts whole-table rows, including deleted ones and those of other tenants. The table name is
// joined into the SQL, so it must be a plain identifier.
inline int64_t count_rows(SessionFixture& s, std::string const& table) {
    auto conn = s.conn();
    return *conn.query_one("SELECT count(*) FROM " + table)->get<int64_t>(0);
}

// Despite its name it collects any string field, such as note_id. Each entry must have the key
// with a string value: a null one makes the json conversion throw.
inline std::vector<std::string> titles_of(nlohmann::ordered_json const& notes, char const* key = "title") {
    std::vector<std::string> out;
    for (auto const& note : notes)
        out.push_back(note[key]);
    return out;
}

// Tests compare the entire error object with this, so an additional key in the answer would fail
// them, not just another message.
inline nlohmann::json invalid(std::string message) {
    return {{"kind", "InvalidInput"}, {"message", std::move(message)}};
}
inline nlohmann::json not_found(std::string message) { return {{"kind", "NotFound"}, {"message", std::move(message)}}; }

} // namespace varelix::testing
