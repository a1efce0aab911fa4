// Mention storage and lists.
#include "scriva/bible/mentions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/query_mapped.h"
#include "db/sql_text.h"
#include "scriva/bible/limits.h"
#include "scriva/bible/references.h"
#include "scriva/bible/text_rules.h"

#include <map>
#include <tuple>
#include <unordered_map>

namespace varelix::scriva::bible {

namespace {

// Makes a document's stored mention list match a new one by comparing the two, and reads mentions
// back by entity or by document. reindex_mentions checks its input before it touches the database,
// opens a write transaction, loads the old rows keyed by content, then walks the input: a match is
// taken out of the map and kept, an unmatched mention is inserted. What remains in the map is
// deleted, and the commit comes last. The two list functions are single joined reads that leave
// out trashed documents or entities. No call here binds :thex; the tenant is left to the
// connection.
constexpr std::string_view stored_sql =
    "SELECT id, document_id, entity_id, position_from, position_to, text_snippet, created_at "
    "FROM scriva_mentions WHERE document_id = :doc AND tenant_id = :thex";
constexpr std::string_view delete_sql = "DELETE FROM scriva_mentions WHERE id = :id AND tenant_id = :thex";
constexpr std::string_view insert_sql =
    "INSERT INTO scriva_mentions (id, tenant_id, document_id, entity_id, position_from, position_to, text_snippet, "
    "created_at) VALUES (:id, :thex, :doc, :entity, :from, :to, :snippet, :now)";

// The title has to follow mention_columns directly, because map_mention_with_document_row reads it
// at index 7, right after the seven mention columns.
constexpr auto by_entity_sql = db::sql_concat(
    "SELECT ", mention_columns,
    ", d.title FROM scriva_mentions m JOIN scriva_documents d ON d.id = m.document_id"
    " WHERE m.entity_id = :entity_id AND m.tenant_id = :thex AND d.deleted_at IS NULL"
    " ORDER BY d.updated_at DESC, m.position_from ASC");

// Name, type and color_id land at indexes 7, 8 and 9, where map_mention_with_entity_row reads them
// by number.
constexpr auto by_document_sql =
    db::sql_concat("SELECT ", mention_columns,
                   ", e.name, e.type, e.color_id FROM scriva_mentions m JOIN scriva_entities e ON e.id = m.entity_id"
                   " WHERE m.document_id = :doc_id AND m.tenant_id = :thex AND e.deleted_at IS NULL"
                   " ORDER BY m.position_from ASC");

using MentionKey = std::tuple<std::string, int64_t, int64_t, std::optional<std::string>>;

// A missing snippet and an empty one give different keys, so changing one into the other replaces
// the row and its id.
MentionKey key_of(std::string const& entity_id, int64_t from, int64_t to, std::optional<std::string> const& snippet) {
    return {entity_id, from, to, snippet};
}

// Accepts 0 <= from <= to, so 5 to 5 passes as an empty range and 5 to 4 fails. The first bad
// mention rejects the whole list. Entity ids are not judged here: reindex_mentions skips the
// unknown ones instead of failing.
std::expected<void, CommandError> check_inputs(std::vector<MentionInput> const& mentions) {
    for (auto const& mention : mentions) {
        if (mention.position_from < 0 || mention.position_to < mention.position_from)
            return failed(scriva_error(ScrivaError::MentionPositionsInvalid));
        if (mention.text_snippet)
            if (auto ok = check_bytes(*mention.text_snippet, bible_limits::snippet_bytes,
                                      ScrivaError::MentionSnippetTooLong);
                !ok)
                return ok;
    }
    return {};
}

// The stored mentions of the document, by what they say; equal ones queue up.
std::expected<std::multimap<MentionKey, Mention>, CommandError>
stored_mentions(db::TenantScopedConn& conn, std::string const& document_id) {
    // The query has no table alias, so mention_columns with its m. prefix would not resolve here.
    // The columns are spelled out in the statement and must keep the order map_mention_row
    // expects.
    auto rows = db::query_mapped(conn, stored_sql, {{":doc", document_id}}, map_mention_row);
    if (!rows)
        return failed(rows.error());
    std::multimap<MentionKey, Mention> stored;
    for (auto& mention : *rows) {
        // key_of copies the fields, so the key stays whole when the mention itself is moved on the
        // next line.
        auto key = key_of(mention.entity_id, mention.position_from, mention.position_to, mention.text_snippet);
        stored.emplace(std::move(key), std::move(mention));
    }
    return stored;
}

} // namespace

std::expected<std::vector<Mention>, CommandError> reindex_mentions(db::TenantScopedConn& conn,
                                                                   std::string const& document_id,
                                                                   std::vector<MentionInput> const& mentions) {
    if (document_id.empty())
        return failed(scriva_error(ScrivaError::EmptyDocumentId));
    if (auto ok = check_inputs(mentions); !ok)
        return failed(ok.error());
    // One timestamp serves the whole call, so all rows inserted by it share the same created_at.
    auto const created_at = now_ms();

    // The lock is taken before the old rows are read, so no other writer can change them between
    // the comparison and the writes. Every failure below returns without reaching commit.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return failed(transaction.error());
    // The lookup does not test deleted_at, so a trashed document still counts as found.
    auto document_found = tenant_has_row(conn, ReferencedTable::Document, document_id);
    if (!document_found)
        return failed(document_found.error());
    if (!*document_found)
        return failed(scriva_error(ScrivaError::DocumentNotFound, document_id));
    auto stored = stored_mentions(conn, document_id);
    if (!stored)
        return failed(stored.error());

    // Remembers the answer for each distinct entity id, including a negative one, so an entity
    // named many times costs one query.
    std::unordered_map<std::string, bool> entity_known;
    std::vector<Mention> result;
    result.reserve(mentions.size());
    for (auto const& input : mentions) {
        // The false is a placeholder until the query below replaces it; fresh is true only at the
        // first sight of the id.
        auto [known, fresh] = entity_known.try_emplace(input.entity_id, false);
        if (fresh) {
            auto found = tenant_has_row(conn, ReferencedTable::Entity, input.entity_id);
            if (!found)
                return failed(found.error());
            known->second = *found;
        }
        if (!known->second)
            continue;
        // Equal mentions are matched one for one. With two equal rows stored, three equal inputs
        // keep both and insert a third, while a single input keeps one and leaves the other to be
        // deleted.
        auto same = stored->find(key_of(input.entity_id, input.position_from, input.position_to, input.text_snippet));
        if (same != stored->end()) {
            result.push_back(std::move(same->second));
            // Taking the row out stops a later equal input from claiming the same id, and keeps
            // the final loop from deleting a row that is still in use.
            stored->erase(same);
            continue;
        }
        Mention mention{new_id(),          document_id,        input.entity_id, input.position_from,
                        input.position_to, input.text_snippet, created_at};
        auto inserted = conn.execute(insert_sql, {{":id", mention.id},
                                                  {":doc", mention.document_id},
                                                  {":entity", mention.entity_id},
                                                  {":from", mention.position_from},
                                                  {":to", mention.position_to},
                                                  {":snippet", mention.text_snippet},
                                                  {":now", mention.created_at}});
        if (!inserted)
            return failed(inserted.error());
        result.push_back(std::move(mention));
    }
    // What is left of the old list is no longer in the text.
    for (auto const& [key, gone] : *stored)
        if (auto deleted = conn.execute(delete_sql, {{":id", gone.id}}); !deleted)
            return failed(deleted.error());
    // The result is handed out only after the commit succeeds, so a caller never receives ids of
    // rows that were not stored.
    if (auto committed = transaction->commit(); !committed)
        return failed(committed.error());
    return result;
}

std::expected<std::vector<MentionWithDocument>, CommandError> list_mentions_by_entity(db::TenantScopedConn& conn,
                                                                                      std::string const& entity_id) {
    if (entity_id.empty())
        return failed(scriva_error(ScrivaError::EmptyEntityId));
    auto rows = db::query_mapped(conn, by_entity_sql, {{":entity_id", entity_id}}, map_mention_with_document_row);
    if (!rows)
        return failed(rows.error());
    return std::move(*rows);
}

std::expected<std::vector<MentionWithEntity>, CommandError> list_mentions_by_document(db::TenantScopedConn& conn,
                                                                                      std::string const& document_id) {
    if (document_id.empty())
        return failed(scriva_error(ScrivaError::EmptyDocumentId));
    auto rows = db::query_mapped(conn, by_document_sql, {{":doc_id", document_id}}, map_mention_with_entity_row);
    if (!rows)
        return failed(rows.error());
    return std::move(*rows);
}

} // namespace varelix::scriva::bible
