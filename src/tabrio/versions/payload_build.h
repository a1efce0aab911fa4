// Making a version's payload from the store: its parts read in the caller's transaction,
// then its text written whole (a workbook of ordinary size) or in pieces handed on as they
// are made (one of a million cells, whose 200 MB text is then never held whole), with the
// hash of its content either way.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::tabrio {

// BLAKE3 of a payload's content: everything after its "spreadsheet" member, so that two
// payloads of the same workbook taken at different times hash alike when nothing changed.
using ContentHash = std::array<uint8_t, 32>;

// The content of a payload this builder wrote (see ContentHash); nothing for another text.
[[nodiscard]] std::optional<std::string_view> content_text(std::string_view payload);
[[nodiscard]] ContentHash hash_of(std::string_view text);

// The workbook with its opening stamped now (the payload carries that time). NotFound (the
// id) for a workbook the tenant lacks.
[[nodiscard]] std::expected<Spreadsheet, CommandError> stamped_workbook(db::TenantScopedConn& conn,
                                                                      std::string_view spreadsheet_id);

// Everything of the payload of `workbook` but its cells and formatting, which are written
// from the store's rows: its sheets and settings.
[[nodiscard]] std::expected<SnapshotPayload, CommandError> read_payload_parts(db::TenantScopedConn& conn,
                                                                            Spreadsheet workbook);

// The length and the content hash of a payload written in pieces.
struct PayloadPieces {
    int64_t bytes = 0;
    ContentHash content{};
};

using PieceSink = std::function<std::expected<void, CommandError>(std::string_view piece)>;

// Writes the payload of `parts` with the cells and formatting the store holds now, in
// order, through `put` in pieces of about a MiB. Nothing when a cell row is not one the
// store's reader takes as it is (or a text is not UTF-8): the caller then builds the
// payload from records, which refuses it with the store's own reason. The first failure
// of `put` is answered as it is.
[[nodiscard]] std::expected<std::optional<PayloadPieces>, CommandError> write_payload_pieces(
    db::TenantScopedConn& conn, SnapshotPayload const& parts, PieceSink const& put);

// The whole text built from records (cells and formatting read as records), for a payload
// that write_payload_pieces cannot write; `parts` receives them.
[[nodiscard]] std::expected<std::string, CommandError> payload_from_records(db::TenantScopedConn& conn,
                                                                          SnapshotPayload& parts);

} // namespace varelix::tabrio
