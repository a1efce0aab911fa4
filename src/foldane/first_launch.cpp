// The two first-launch settings.
#include "foldane/first_launch.h"

#include "foldane/settings_store.h"

#include <nlohmann/json.hpp>

namespace varelix::foldane {

// The stored value says the choice is completed, so the answer is its opposite: a stored true
// gives false.
std::expected<bool, FoldaneError> is_first_launch(db::TenantScopedConn& conn) {
    auto text = read_foldane_setting(conn, FIRST_LAUNCH_COMPLETED_KEY);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return true;
    // The false argument turns exceptions off; bad text comes back as a discarded value, tested
    // next.
    auto value = nlohmann::json::parse(**text, nullptr, false);
    if (value.is_discarded())
        return std::unexpected(FoldaneError::settings_json("invalid JSON"));
    if (!value.is_boolean())
        return std::unexpected(FoldaneError::settings_json("invalid type, expected a boolean"));
    return !value.get<bool>();
}

std::expected<void, FoldaneError> complete_first_launch(db::TenantScopedConn& conn, bool lru_auto_indexing) {
    // One transaction, so that the completed mark can't be stored without the choice it stands
    // for.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    if (auto written = write_foldane_setting(conn, FIRST_LAUNCH_COMPLETED_KEY, "true"); !written)
        return written;
    // Values are written as JSON text because both readers parse them as JSON.
    if (auto written = write_foldane_setting(conn, LRU_AUTO_INDEXING_KEY, lru_auto_indexing ? "true" : "false");
        !written)
        return written;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return {};
}

// More lenient than is_first_launch: only a failed read is an error here, not a malformed value.
std::expected<bool, FoldaneError> auto_indexing_enabled(db::TenantScopedConn& conn) {
    auto text = read_foldane_setting(conn, LRU_AUTO_INDEXING_KEY);
    if (!text)
        return std::unexpected(text.error());
    if (!*text)
        return true;
    auto value = nlohmann::json::parse(**text, nullptr, false);
    // A discarded parse is not a boolean either, so it yields true. The type test must come first,
    // as get<bool> throws on other types.
    return !(value.is_boolean() && !value.get<bool>());
}

} // namespace varelix::foldane
