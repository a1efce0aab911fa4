// Document insert, load and update.
#include "scriva/documents.h"

#include "core/ids.h"
#include "core/time.h"
#include "idempotence/memo.h"
#include "scriva/document_rules.h"

namespace varelix::scriva {

namespace {

constexpr std::string_view insert_document_sql =
    "INSERT INTO scriva_documents\n"
    "           (id, tenant_id, title, content_json, content_text,\n"
    "            color_id, color_hex, created_at, updated_at, deleted_at, device_id)\n"
    "         VALUES\n"
    "           (:id, :thex, :title, :content_json, :content_text,\n"
    "            NULL, NULL, :now, :now, NULL, :dev)";

constexpr std::string_view load_document_sql =
    "SELECT id, title, content_json, content_text, color_id, created_at, updated_at, deleted_at, "
    "page_properties, color_hex FROM scriva_documents WHERE id = :id AND tenant_id = :thex";

// The update names only the columns a patch touches; the fragments are ours, never input.
constexpr std::string_view update_head_sql = "UPDATE scriva_documents SET ";
constexpr std::string_view update_tail_sql =
    "updated_at = :now, device_id = :dev WHERE id = :id AND tenant_id = :thex "
    "RETURNING id, title, content_json, content_text, color_id, created_at, updated_at, deleted_at, "
    "page_properties, color_hex";

CommandError empty_id() { return CommandError::invalid_input("empty id"); }

// Adds "column = :column, " and the value to bind under that name.
void add_column(std::string& sql, db::Params& params, std::string_view column, db::Value value) {
    sql += column;
    sql += " = :";
    sql += column;
    sql += ", ";
    params.push_back({":" + std::string(column), std::move(value)});
}

// A member the patch clears binds NULL; one it leaves is not named at all.
template <typename T>
void add_change(std::string& sql, db::Params& params, std::string_view column, Change<T> const& change) {
    if (!change.leaves())
        add_column(sql, params, column, change.sets() ? db::Value(change.value) : db::Value(nullptr));
}

} // namespace

std::expected<Document, CommandError> insert_document(db::TenantScopedConn& conn, DocumentInput const& input) {
    auto title = checked_title(input.title);
    if (!title)
        return std::unexpected(title.error());
    if (auto ok = check_content_json(input.content_json); !ok)
        return std::unexpected(ok.error());
    if (input.content_text)
        if (auto ok = check_content_text(*input.content_text); !ok)
            return std::unexpected(ok.error());

    Document document;
    document.id = new_id();
    document.created_at = document.updated_at = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(to_command_error(device.error()));
    auto inserted = conn.execute(insert_document_sql, {{":id", document.id},
                                                       {":title", *title},
                                                       {":content_json", input.content_json},
                                                       {":content_text", input.content_text},
                                                       {":now", document.created_at},
                                                       {":dev", *device}});
    if (!inserted)
        return std::unexpected(to_command_error(inserted.error()));
    document.title = std::move(*title);
    document.content_json = input.content_json;
    document.content_text = input.content_text;
    return document;
}

std::expected<Document, CommandError> create_document_idempotent(db::TenantScopedConn& conn,
                                                                 std::optional<std::string> const& request_id,
                                                                 DocumentInput const& input) {
    std::optional<std::string_view> key;
    if (request_id)
        key = *request_id;
    return idempotence::run_idempotent("cmd_scriva_create_document", key,
                                       [&] { return insert_document(conn, input); });
}

std::expected<std::optional<Document>, CommandError> load_document(db::TenantScopedConn& conn, std::string_view id) {
    if (id.empty())
        return std::unexpected(empty_id());
    auto row = conn.query_optional(load_document_sql, {{":id", id}});
    if (!row)
        return std::unexpected(to_command_error(row.error()));
    if (!*row)
        return std::optional<Document>{};
    auto document = map_document_row(**row);
    if (!document)
        return std::unexpected(to_command_error(document.error()));
    return std::optional<Document>(std::move(*document));
}

std::expected<Document, CommandError> update_document(db::TenantScopedConn& conn, std::string_view id,
                                                      DocumentPatch const& patch) {
    if (id.empty())
        return std::unexpected(empty_id());
    std::optional<std::string> title;
    if (patch.title) {
        auto checked = checked_title(*patch.title);
        if (!checked)
            return std::unexpected(checked.error());
        title = std::move(*checked);
    }
    if (patch.is_empty()) {
        auto stored = load_document(conn, id);
        if (!stored)
            return std::unexpected(stored.error());
        if (!*stored)
            return std::unexpected(CommandError::not_found(std::string(id)));
        return std::move(**stored);
    }
    if (patch.content_json)
        if (auto ok = check_content_json(*patch.content_json); !ok)
            return std::unexpected(ok.error());
    if (patch.content_text.sets())
        if (auto ok = check_content_text(patch.content_text.value); !ok)
            return std::unexpected(ok.error());
    if (patch.color_id.sets())
        if (auto ok = check_color_id(patch.color_id.value); !ok)
            return std::unexpected(ok.error());
    if (patch.color_hex.sets())
        if (auto ok = check_color_hex(patch.color_hex.value); !ok)
            return std::unexpected(ok.error());

    auto device = conn.device_id();
    if (!device)
        return std::unexpected(to_command_error(device.error()));
    std::string sql(update_head_sql);
    db::Params params;
    if (title)
        add_column(sql, params, "title", std::move(*title));
    if (patch.content_json)
        add_column(sql, params, "content_json", *patch.content_json);
    add_change(sql, params, "content_text", patch.content_text);
    add_change(sql, params, "color_id", patch.color_id);
    add_change(sql, params, "color_hex", patch.color_hex);
    add_change(sql, params, "page_properties", patch.page_properties);
    sql += update_tail_sql;
    params.push_back({":now", now_ms()});
    params.push_back({":dev", *device});
    params.push_back({":id", id});

    // RETURNING reads the row in the same statement, so the answer is what this write left.
    auto rows = conn.query(sql, params);
    if (!rows)
        return std::unexpected(to_command_error(rows.error()));
    if (rows->empty())
        return std::unexpected(CommandError::not_found(std::string(id)));
    auto document = map_document_row(rows->front());
    if (!document)
        return std::unexpected(to_command_error(document.error()));
    return std::move(*document);
}

} // namespace varelix::scriva
