// The memo of recent account creations.
#include "auth/create_user_memo.h"

#include <blake3.h>

#include <algorithm>

namespace varelix {

// Lets a repeated account creation be recognised and answered from memory. The inputs are hashed
// into a key, a finished creation is stored under it, and a later find with the same key returns a
// clone, so the caller's copy and the list's copy have separate lifetimes. Callers hold the
// creation lock from before find until after store; the list has its own mutex, taken briefly
// inside each method, so clearing does not wait for a creation. The list is in order of insertion,
// which lets store evict from the front.
nlohmann::ordered_json create_user_result_to_json(CreateUserResult const& result) {
    nlohmann::ordered_json out;
    out["profile"] = profile_to_json(result.profile);
    out["recovery_phrase"] = std::string(result.recovery_phrase.view());
    return out;
}

CreateUserMemoKey create_user_memo_key(std::filesystem::path const& db_path, std::string_view email,
                                       std::string_view display_name, std::span<uint8_t const> password) {
    // Lossy UTF-8 of the path: same bytes as the file system's when they are valid UTF-8.
    auto path_text = nlohmann::json(db_path.string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Parsing the dumped string back removes the JSON quotes and escapes, so the digest covers the
    // path text itself.
    path_text = nlohmann::json::parse(path_text).get<std::string>();
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    uint8_t const zero = 0;
    // The zero byte marks where a part ends: e-mail \"ab\" with name \"c\" feeds ab 0 c 0, while
    // \"a\" with \"bc\" feeds a 0 bc 0. Without it both would hash the same bytes.
    auto part = [&](void const* data, size_t size) {
        blake3_hasher_update(&hasher, data, size);
        blake3_hasher_update(&hasher, &zero, 1);
    };
    part(path_text.data(), path_text.size());
    part(email.data(), email.size());
    part(display_name.data(), display_name.size());
    part(password.data(), password.size());
    CreateUserMemoKey key{};
    blake3_hasher_finalize(&hasher, key.data(), key.size());
    return key;
}

std::optional<CreateUserResult> CreateUserMemo::find(CreateUserMemoKey const& key) {
    auto now = m_clock();
    std::lock_guard lock(m_entries_mutex);
    // The age is cut down to whole seconds: 119.9 s counts as 119 and the entry stays, 120.0 s
    // removes it. Expiry happens only here, so it must come before the search.
    std::erase_if(m_entries, [&](Entry const& e) {
        return std::chrono::duration_cast<std::chrono::seconds>(now - e.stored_at) >= ttl;
    });
    for (auto const& entry : m_entries)
        if (entry.key == key)
            return entry.result.clone();
    return std::nullopt;
}

void CreateUserMemo::store(CreateUserMemoKey const& key, CreateUserResult const& result) {
    auto now = m_clock();
    std::lock_guard lock(m_entries_mutex);
    // Expired entries count too, since only find removes them by age. With 4 entries held, a fifth
    // pushes out the front one, which is the oldest.
    if (m_entries.size() >= capacity)
        m_entries.pop_front();
    m_entries.push_back({result.clone(), now, key});
}

void CreateUserMemo::forget_all() {
    std::lock_guard lock(m_entries_mutex);
    m_entries.clear();
}

// May include entries past their 120 s that no find has dropped yet.
size_t CreateUserMemo::size() {
    std::lock_guard lock(m_entries_mutex);
    return m_entries.size();
}

// Built on the first call; the language makes that initialisation happen once even when several
// threads arrive together.
CreateUserMemo& create_user_memo() {
    static CreateUserMemo memo;
    return memo;
}

} // namespace varelix
