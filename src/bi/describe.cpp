// The blocking body of the source description.
#include "bi/describe.h"

#include <fmt/format.h>

namespace varelix::bi {

// Loads one source into a newly opened database session and reads its preview and row count. The
// name is checked before the session is opened, and a watchdog is given the time limit of the
// settings. The source is loaded before the session is locked down, and both queries run after
// that.
std::expected<BiSourceDescription, BiError> describe_source(BiSource const& source, SourceAccessPolicy const& policy) {
    auto settings = bi_engine_settings_default();
    auto const& name = source_name(source);
    if (auto valid = validate_source_name(name); !valid)
        return std::unexpected(valid.error());
    auto database = open_bi_session(settings);
    if (!database)
        return std::unexpected(database.error());
    auto connection = (*database)->connection();
    auto watchdog = BiWatchdog::spawn((*database)->interrupt_point(), settings.time_limit);
    if (!watchdog)
        return std::unexpected(watchdog.error());
    // A lambda gives the steps one common exit, so the watchdog is stopped on failure as well as
    // success.
    auto run = [&]() -> std::expected<BiSourceDescription, BiError> {
        if (auto loaded = load_source(connection, **watchdog, source, policy); !loaded)
            return std::unexpected(loaded.error());
        if (auto locked = lock_down_session(connection, **watchdog); !locked)
            return std::unexpected(locked.error());
        // The name becomes part of the SQL text below, so it has to be quoted as an identifier.
        auto table = quote_sql_identifier(name);
        auto preview = run_probed_query(connection, **watchdog, fmt::format("SELECT * FROM {} LIMIT {}", table, PREVIEW_ROWS),
                                        PREVIEW_ROWS);
        if (!preview)
            return std::unexpected(preview.error());
        auto count = query_count(connection, fmt::format("SELECT count(*) FROM {}", table), watchdog->get());
        if (!count)
            return std::unexpected(count.error());
        return BiSourceDescription{name, std::move(*preview), std::max<int64_t>(*count, 0)};
    };
    auto description = run();
    (*watchdog)->stop();
    return description;
}

} // namespace varelix::bi
