// Database commands (see db_commands.h).
#include "commands/db_commands.h"

#include "auth/auth_state.h"
#include "core/json_util.h"
#include "db/migrations.h"
#include "db/read_columns.h"
#include "ipc/command.h"
#include "logfile/log.h"

#include <array>

namespace varelix {

namespace {

// Serves two read-only database commands: fetching one user row of a tenant, and comparing the
// schema version with the one built in. Each command collects its arguments and state first, then
// moves them into a blocking job that runs the matching db_ function and turns its result into a
// reply. The user id goes through a UUID parser that tries the accepted forms by length and, when
// that fails, rescans the text to say what is wrong with it.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Why `text` is not a UUID: scans the text the way it was meant (braces and the urn
// prefix stripped) and names the first fault.
std::string describe_uuid_problem(std::string_view text) {
    std::string_view body = text;
    // Counts the characters stripped in front, so that reported positions refer to the original
    // text. They start at 1: a bad first character inside braces is found at 2.
    size_t offset = 0;
    bool simple = true;
    // The size test keeps a lone "{" or "}" from being cut as if it were a pair.
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        body = text.substr(1, text.size() - 2);
        offset = 1;
        simple = false;
    } else if (text.starts_with("urn:uuid:")) {
        body = text.substr(9);
        offset = 9;
        simple = false;
    }
    size_t hyphens = 0;
    std::array<size_t, 4> group_ends{};
    for (size_t i = 0; i < body.size(); ++i) {
        auto byte = static_cast<unsigned char>(body[i]);
        if (byte >= 0x80) {
            // The whole UTF-8 character, at its first byte.
            size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
            return fmt::format("invalid character: found `{}` at {}", body.substr(i, length), i + offset + 1);
        }
        if (body[i] == '-') {
            // Only the first four hyphens have a slot; further ones are still counted, so that the
            // group count in the message is right.
            if (hyphens < 4)
                group_ends[hyphens] = i;
            ++hyphens;
        } else if (!is_hex_digit(body[i])) {
            return fmt::format("invalid character: found `{}` at {}", body[i], i + offset + 1);
        }
    }
    // Applies to bare text without hyphens. Inside braces or after the urn prefix the same digits
    // fall through to the group count message, with 1 group found.
    if (hyphens == 0 && simple)
        return fmt::format("invalid length: expected length 32 for simple format, found {}", text.size());
    if (hyphens != 4)
        return fmt::format("invalid group count: expected 5, found {}", hyphens + 1);
    static constexpr std::array<size_t, 5> starts{0, 9, 14, 19, 24};
    static constexpr std::array<size_t, 5> lengths{8, 4, 4, 4, 12};
    // Going left to right and stopping at the first misplaced hyphen means all earlier groups are
    // correct, so the subtraction cannot go below zero. If the first hyphen is at index 7, group 0
    // is reported with 7 found.
    for (size_t group = 0; group < 4; ++group)
        if (group_ends[group] != starts[group + 1] - 1)
            return fmt::format("invalid group length in group {}: expected {}, found {}", group, lengths[group],
                               group_ends[group] - starts[group]);
    // Reached once the four hyphens are in place, so what remains is the last group: a
    // 35-character body gives 35 - 24 = 11.
    return fmt::format("invalid group length in group 4: expected 12, found {}", body.size() - starts[4]);
}

std::optional<Uuid> parse_hyphenated(std::string_view body) {
    // The size test comes first and makes the index accesses valid.
    if (body.size() != 36 || body[8] != '-' || body[13] != '-' || body[18] != '-' || body[23] != '-')
        return std::nullopt;
    std::string digits;
    // With the four hyphens removed, 32 characters remain. A hyphen in any other place would
    // shorten that, leaving uuid_from_hex too few digits.
    for (char c : body)
        if (c != '-')
            digits += c;
    return uuid_from_hex(digits);
}

} // namespace

std::expected<Uuid, std::string> parse_uuid_text(std::string_view text) {
    std::optional<Uuid> id;
    // The length selects the form: 32 bare digits, 36 with hyphens, 38 = 36 + 2 braces, 45 = 36 +
    // 9 for the prefix. The slower description runs just on failure.
    if (text.size() == 32)
        id = uuid_from_hex(text);
    else if (text.size() == 36)
        id = parse_hyphenated(text);
    else if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        id = parse_hyphenated(text.substr(1, 36));
    else if (text.size() == 45 && text.starts_with("urn:uuid:"))
        id = parse_hyphenated(text.substr(9));
    if (id)
        return *id;
    return std::unexpected(describe_uuid_problem(text));
}

std::expected<nlohmann::ordered_json, AppError> db_get_user(std::string_view id,
                                                            TenantContextHolder const& tenant_holder) {
    auto context = tenant_holder.tenant_context_current();
    if (!context)
        return std::unexpected(context.error());
    return db_get_user(id, *context);
}

std::expected<nlohmann::ordered_json, AppError> db_get_user(std::string_view id, db::TenantContext const& context) {
    // Parsed before a connection is requested, so a malformed id costs no database work.
    auto user_id = parse_uuid_text(id);
    if (!user_id)
        return std::unexpected(AppError::invalid_input("invalid uuid: " + user_id.error()));
    auto conn = db::tenant_scoped_conn(context);
    if (!conn)
        return std::unexpected(conn.error());
    // Just :id is bound in this list; the context reaches the query through the connection opened
    // from it above. The tenant condition is what makes another tenant's row look like no row.
    auto row = conn->query_optional(
        "SELECT id, display_name, email FROM wardel_users WHERE tenant_id = :tenant AND id = :id",
        {{":id", *user_id}});
    if (!row)
        return std::unexpected(row.error());
    // The outer result tells whether the query ran, the inner one whether a row was found. No
    // match is a successful reply of JSON null.
    if (!*row)
        return nlohmann::ordered_json(nullptr);
    // A row that does not read as {16-byte id, text, text or NULL} is a Db error.
    Uuid found_id{};
    std::string display_name;
    std::optional<std::string> email;
    // The targets must follow the column order of the SELECT. email is optional because a NULL is
    // accepted there.
    auto read = db::read_columns(**row, found_id, display_name, email);
    if (!read) {
        log::error(db::db_target, "wardel_users : {}", read.error().message);
        return std::unexpected(read.error());
    }
    nlohmann::ordered_json reply;
    reply["id"] = hyphenated(found_id);
    reply["display_name"] = display_name;
    reply["email"] = or_null(email);
    return reply;
}

std::expected<nlohmann::ordered_json, AppError> db_health_check(db::PoolHandle const& session_pool) {
    // A null handle has to be caught before it is dereferenced below.
    if (!session_pool)
        return std::unexpected(AppError::internal("no session pool"));
    auto connection = session_pool->get();
    if (!connection)
        return std::unexpected(connection.error());
    auto version = db::max_schema_version(**connection);
    if (!version)
        return std::unexpected(version.error());
    nlohmann::ordered_json reply;
    reply["schema_version"] = *version;
    reply["latest_schema_version"] = db::LATEST_SCHEMA_VERSION;
    // Requires equality, so a database newer than this program is also not ok. A mismatch is still
    // a successful reply, not an error.
    reply["ok"] = *version == db::LATEST_SCHEMA_VERSION;
    return reply;
}

Reply cmd_db_get_user(CommandContext& ctx, Args const& args) {
    auto id = args.text("id");
    if (!id)
        return error_reply(id.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return error_reply(context.error());
    // The closure owns the id and the tenant context by value, so the job does not refer to ctx,
    // args or this function's locals. The context is the one current when the command was read,
    // even if the holder changes before the job runs.
    return blocking_job([id = std::move(*id), context = std::move(*context)]() mutable {
        return reply_of(db_get_user(id, context));
    }, APP_JOIN_FAILURE);
}

Reply cmd_db_health_check(CommandContext& ctx, Args const&) {
    auto state = ctx.state<AuthState>("state");
    if (!state)
        return error_reply(state.error());
    auto pool = auth_state_session_pool(**state);
    // The account layer has its own error type, which must be converted before it can go into a
    // reply.
    if (!pool)
        return error_reply(app_error_from_auth_error(pool.error()));
    return blocking_job([pool = std::move(*pool)]() mutable { return reply_of(db_health_check(pool)); },
                        APP_JOIN_FAILURE);
}

} // namespace varelix
