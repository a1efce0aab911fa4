// The idempotence memo of the create commands: for 120 s the result of a create is kept
// under its command name and the caller's requestId, so a call sent again (a lost reply, a
// double click) answers the first object instead of creating a second. In memory only; at
// most 256 keys; a failed create keeps nothing; a repeat that arrives while the first call
// is still creating waits for it.
#pragma once

#include "logfile/log.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace varelix::idempotence {

inline constexpr std::string_view target = "varelix_desktop_lib::idempotence";

// The remembered result of one key, locked for the whole of a create so that a repeat
// waits for the first call.
struct IdempotenceSlot {
    std::mutex mutex;
    std::optional<nlohmann::ordered_json> value; // empty until a create succeeds
};

// 1 to 64 bytes of [A-Za-z0-9_-].
[[nodiscard]] bool is_accepted_request_id(std::string_view request_id);

class IdempotenceMemo {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds ttl{120};
    static constexpr size_t max_entries = 256;

    // The clock is injectable so tests can age entries without sleeping.
    explicit IdempotenceMemo(std::function<Clock::time_point()> clock = Clock::now) : m_clock(std::move(clock)) {}

    // Purges expired entries, drops the oldest when 256 or more remain, then answers the
    // slot of command U+001F request_id, created empty when absent.
    [[nodiscard]] std::shared_ptr<IdempotenceSlot> slot(std::string_view command, std::string_view request_id);
    void forget_all();
    [[nodiscard]] size_t size() const;

    // Runs `create` at most once per live key and answers its result; T must convert to and
    // from nlohmann::ordered_json. Without a requestId, or with a malformed one (logged),
    // the create simply runs.
    // `create` is any callable answering std::expected<T, E>.
    template <typename Create>
    [[nodiscard]] std::invoke_result_t<Create&> run(std::string_view command,
                                                    std::optional<std::string_view> request_id, Create&& create);

private:
    struct Entry {
        Clock::time_point created;
        std::shared_ptr<IdempotenceSlot> slot;
    };
    std::function<Clock::time_point()> m_clock;
    mutable std::mutex m_mutex;
    std::map<std::string, Entry, std::less<>> m_entries;
};

// The process-wide memo every create command goes through.
[[nodiscard]] IdempotenceMemo& idempotence_memo();

template <typename Create>
[[nodiscard]] std::invoke_result_t<Create&> run_idempotent(std::string_view command,
                                                           std::optional<std::string_view> request_id,
                                                           Create&& create) {
    return idempotence_memo().run(command, request_id, std::forward<Create>(create));
}

[[nodiscard]] inline std::shared_ptr<IdempotenceSlot> idempotence_slot(std::string_view command,
                                                                       std::string_view request_id) {
    return idempotence_memo().slot(command, request_id);
}

// Logout: every remembered result is forgotten.
inline void idempotence_forget_all() { idempotence_memo().forget_all(); }

template <typename Create>
std::invoke_result_t<Create&> IdempotenceMemo::run(std::string_view command,
                                                   std::optional<std::string_view> request_id, Create&& create) {
    using Result = std::invoke_result_t<Create&>;
    using T = typename Result::value_type;
    if (!request_id)
        return create();
    if (!is_accepted_request_id(*request_id)) {
        log::warn(target, "{} : clé d'idempotence ignorée (format inattendu)", command);
        return create();
    }
    auto held = slot(command, *request_id);
    std::lock_guard lock(held->mutex); // a repeat waits here for the first call
    if (held->value) {
        try {
            T remembered = held->value->template get<T>();
            log::info(target, "{} : requête reçue deux fois, la création n'est pas refaite", command);
            return Result(std::move(remembered));
        } catch (nlohmann::json::exception const& error) {
            log::warn(target, "{} : résultat mémorisé illisible ({})", command, error.what());
        }
    }
    auto result = create();
    if (!result.has_value())
        return result; // failures are never remembered
    try {
        held->value = nlohmann::ordered_json(*result);
    } catch (nlohmann::json::exception const& error) {
        log::warn(target, "{} : résultat non mémorisable ({})", command, error.what());
    }
    return result;
}

} // namespace varelix::idempotence
