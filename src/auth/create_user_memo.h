// Recent successful account creations, so that a creation sent twice (a lost reply)
// answers the first result instead of AlreadyInitialized. One list per process, at most 4
// entries, each living 120 s; keyed by a BLAKE3 digest of the inputs, so the password
// itself is never kept. Its mutex is held for a whole creation.
#pragma once

#include "auth/user_profile.h"
#include "core/secret.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace varelix {

struct CreateUserResult {
    UserProfile profile;
    SecretBytes recovery_phrase; // wiped when the result goes

    [[nodiscard]] CreateUserResult clone() const { return {profile, recovery_phrase.clone()}; }
};

// {"profile": …, "recovery_phrase": …}
[[nodiscard]] nlohmann::ordered_json create_user_result_to_json(CreateUserResult const& result);

using CreateUserMemoKey = std::array<uint8_t, 32>;

// BLAKE3 of db path (lossy UTF-8), normalised e-mail, trimmed name and password bytes,
// each followed by one zero byte.
[[nodiscard]] CreateUserMemoKey create_user_memo_key(std::filesystem::path const& db_path, std::string_view email,
                                                     std::string_view display_name,
                                                     std::span<uint8_t const> password);

class CreateUserMemo {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t capacity = 4;
    static constexpr std::chrono::seconds ttl{120};

    explicit CreateUserMemo(std::function<Clock::time_point()> clock = Clock::now) : m_clock(std::move(clock)) {}

    // The creation lock; taken over as it is if a creation ended by an exception.
    [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    // With the lock held: drops entries aged 120 s or more, then answers a copy of the
    // entry with this key.
    [[nodiscard]] std::optional<CreateUserResult> find(CreateUserMemoKey const& key);
    // With the lock held: drops the oldest entry when full, then appends.
    void store(CreateUserMemoKey const& key, CreateUserResult const& result);
    // Logout: a remembered creation must not answer success once its session is gone.
    void forget_all();
    [[nodiscard]] size_t size();

private:
    struct Entry {
        CreateUserResult result;
        Clock::time_point stored_at;
        CreateUserMemoKey key;
    };
    std::function<Clock::time_point()> m_clock;
    std::mutex m_mutex;            // the creation lock
    std::mutex m_entries_mutex;    // the list itself (forget_all runs without the creation lock)
    std::deque<Entry> m_entries;
};

[[nodiscard]] CreateUserMemo& create_user_memo();

} // namespace varelix
