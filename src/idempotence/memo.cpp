// Idempotence memo bookkeeping (see memo.h).
#include "idempotence/memo.h"

#include <algorithm>

namespace varelix::idempotence {

// Hands out one shared slot per command and request id, trimming the map by age and count on each
// slot() call. The memo's mutex covers only the map; run() locks the slot's own mutex afterwards,
// so a long create does not hold up other keys.
bool is_accepted_request_id(std::string_view request_id) {
    if (request_id.empty() || request_id.size() > 64)
        return false;
    return std::all_of(request_id.begin(), request_id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::shared_ptr<IdempotenceSlot> IdempotenceMemo::slot(std::string_view command, std::string_view request_id) {
    std::lock_guard lock(m_mutex);
    auto now = m_clock();
    // Age is cut to whole seconds: 119.9 s counts as 119 and stays, 120 s goes. Purging before the
    // lookup gives an expired key a fresh slot.
    std::erase_if(m_entries, [&](auto const& item) {
        return std::chrono::duration_cast<std::chrono::seconds>(now - item.second.created) >= ttl;
    });
    if (m_entries.size() >= max_entries) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](auto const& a, auto const& b) {
            return a.second.created < b.second.created;
        });
        m_entries.erase(oldest);
    }
    std::string key;
    key.reserve(command.size() + 1 + request_id.size());
    // An accepted request id cannot contain U+001F, so the last one marks where the command ends.
    key.append(command).append("\x1f").append(request_id);
    auto found = m_entries.find(key);
    // created is left unchanged, so repeats do not prolong the 120 s.
    if (found != m_entries.end())
        return found->second.slot;
    auto fresh = std::make_shared<IdempotenceSlot>();
    m_entries.emplace(std::move(key), Entry{now, fresh});
    return fresh;
}

void IdempotenceMemo::forget_all() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

size_t IdempotenceMemo::size() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

IdempotenceMemo& idempotence_memo() {
    static IdempotenceMemo memo;
    return memo;
}

} // namespace varelix::idempotence
