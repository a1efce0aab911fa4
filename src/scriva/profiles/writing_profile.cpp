// Writing profiles of documents.
#include "scriva/profiles/writing_profile.h"

#include "scriva/scriva_error.h"

#include "core/time.h"

#include <algorithm>
#include <utility>

namespace varelix::scriva {

namespace {

// writing_profile_from_id searches this array. A new enumerator missing here could be written
// through writing_profile_id, yet its stored id would be refused on the next read.
constexpr WritingProfile all_profiles[] = {WritingProfile::Romancier, WritingProfile::Influenceur,
                                           WritingProfile::Academique};

// The join does the tenant and trash checks, since the profile rows hold neither. Profiles added
// by one call share activated_at, so this ORDER BY does not settle their order among themselves.
constexpr std::string_view list_profiles_sql =
    "SELECT p.profile_id FROM scriva_document_profiles p "
    "JOIN scriva_documents d ON d.id = p.document_id AND d.tenant_id = :thex "
    "WHERE p.document_id = :document_id AND d.deleted_at IS NULL "
    "ORDER BY p.activated_at ASC";

constexpr std::string_view live_document_sql =
    "SELECT 1 FROM scriva_documents WHERE id = :document_id AND tenant_id = :thex AND deleted_at IS NULL";

// Neither this statement nor the INSERT below tests the tenant. They may run only after
// live_document_sql has found the document for this tenant.
constexpr std::string_view remove_profile_sql =
    "DELETE FROM scriva_document_profiles WHERE document_id = :document_id AND profile_id = :profile_id";

constexpr std::string_view add_profile_sql =
    "INSERT INTO scriva_document_profiles (document_id, profile_id, activated_at) "
    "VALUES (:document_id, :profile_id, :activated_at)";

bool contains(std::vector<WritingProfile> const& set, WritingProfile profile) {
    return std::find(set.begin(), set.end(), profile) != set.end();
}

} // namespace

std::string_view writing_profile_id(WritingProfile profile) {
    switch (profile) {
    case WritingProfile::Romancier: return "romancier";
    case WritingProfile::Influenceur: return "influenceur";
    case WritingProfile::Academique: return "academique";
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour. With no
    // default case, compilers can warn when an enumerator is left out.
    std::unreachable();
}

std::optional<WritingProfile> writing_profile_from_id(std::string_view text) {
    // Comparing against writing_profile_id keeps both directions on one spelling. Case counts:
    // "Romancier" finds nothing.
    for (auto profile : all_profiles)
        if (text == writing_profile_id(profile))
            return profile;
    return std::nullopt;
}

std::expected<WritingProfile, CommandError> parse_writing_profile(std::string_view text) {
    if (auto profile = writing_profile_from_id(text))
        return *profile;
    return std::unexpected(scriva_error(ScrivaError::UnknownProfile, text));
}

std::string unknown_profile_reason(std::string_view text) {
    // The three ids are typed out here by hand, so this text must be changed together with
    // writing_profile_id.
    return "unknown variant `" + std::string(text) + "`, expected one of `romancier`, `influenceur`, `academique`";
}

std::expected<std::vector<WritingProfile>, CommandError> list_active_profiles(db::TenantScopedConn& conn,
                                                                              std::string_view document_id) {
    auto rows = conn.query(list_profiles_sql, {{":document_id", document_id}});
    if (!rows)
        return std::unexpected(rows.error());
    std::vector<WritingProfile> profiles;
    // One unreadable or unknown stored id fails the whole list instead of being skipped.
    // set_active_profiles reads through here before it writes, so it stops on such a row as well.
    for (auto const& row : *rows) {
        auto text = row.get<std::string>(0);
        if (!text)
            return std::unexpected(text.error());
        auto profile = parse_writing_profile(*text);
        if (!profile)
            return std::unexpected(profile.error());
        profiles.push_back(*profile);
    }
    return profiles;
}

std::expected<std::vector<WritingProfile>, CommandError> set_active_profiles(
    db::TenantScopedConn& conn, std::string_view document_id, std::vector<WritingProfile> const& requested) {
    // This check comes first because list_active_profiles answers an empty list for a missing or
    // trashed document, which would look like a document with no profiles yet.
    auto live = conn.query_optional(live_document_sql, {{":document_id", document_id}});
    if (!live)
        return std::unexpected(live.error());
    if (!*live)
        return std::unexpected(scriva_error(ScrivaError::NoLiveDocument, document_id));
    // Keeps the first of each repetition: Romancier, Academique, Romancier becomes Romancier,
    // Academique. Otherwise a new profile named twice would be inserted twice.
    std::vector<WritingProfile> wanted;
    for (auto profile : requested)
        if (!contains(wanted, profile))
            wanted.push_back(profile);
    auto current = list_active_profiles(conn, document_id);
    if (!current)
        return std::unexpected(current.error());

    // Only the difference is written. With Romancier and Influenceur stored and Influenceur and
    // Academique wanted, Romancier is deleted, Influenceur is left untouched with its old time,
    // and Academique is inserted with now.
    int64_t now = now_ms();
    for (auto profile : *current) {
        if (contains(wanted, profile))
            continue;
        // A failure here or in the inserts leaves the earlier statements in force. Calling again
        // with the same set works out the remaining difference from what is stored.
        auto removed = conn.execute(remove_profile_sql,
                                    {{":document_id", document_id}, {":profile_id", writing_profile_id(profile)}});
        if (!removed)
            return std::unexpected(removed.error());
    }
    for (auto profile : wanted) {
        if (contains(*current, profile))
            continue;
        auto added = conn.execute(
            add_profile_sql,
            {{":document_id", document_id}, {":profile_id", writing_profile_id(profile)}, {":activated_at", now}});
        if (!added)
            return std::unexpected(added.error());
    }
    // The answer follows activation time, not the order of the request.
    return list_active_profiles(conn, document_id);
}

} // namespace varelix::scriva
