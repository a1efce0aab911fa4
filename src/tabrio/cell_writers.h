// Writers of many cells or formatting rows in one call: each prepares its upsert and its
// delete once and binds them per write, so a batch of 100,000 cells costs two
// preparations. Callers run them inside their own transaction.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::tabrio {

class CellWriter {
public:
    [[nodiscard]] static std::expected<CellWriter, CommandError> prepare(db::TenantScopedConn& conn);

    // A value (already trimmed) is upserted: a new cell takes the type, or "text" without
    // one; an existing cell keeps created_at and formatted_value, and keeps its type when
    // none is given. No value deletes the cell (a missing row is no error). Answers true
    // for an upsert.
    [[nodiscard]] std::expected<bool, CommandError> write(std::string_view sheet_id, int64_t row, int64_t col,
                                                          std::optional<std::string_view> value,
                                                          std::optional<std::string_view> data_type, int64_t now);

private:
    CellWriter(db::Statement upsert, db::Statement remove, std::string tenant_hex)
        : m_upsert(std::move(upsert)), m_delete(std::move(remove)), m_tenant_hex(std::move(tenant_hex)) {}

    db::Statement m_upsert;
    db::Statement m_delete;
    std::string m_tenant_hex;
};

class MetadataWriter {
public:
    [[nodiscard]] static std::expected<MetadataWriter, CommandError> prepare(db::TenantScopedConn& conn);

    // Replaces the cell's formatting whole (an absent attribute is cleared); with no
    // attribute at all the formatting row is deleted.
    [[nodiscard]] std::expected<void, CommandError> write(CellMetadata const& metadata);

private:
    MetadataWriter(db::Statement upsert, db::Statement remove, std::string tenant_hex)
        : m_upsert(std::move(upsert)), m_delete(std::move(remove)), m_tenant_hex(std::move(tenant_hex)) {}

    db::Statement m_upsert;
    db::Statement m_delete;
    std::string m_tenant_hex;
};

} // namespace varelix::tabrio
