// The registry of managed state: one value per type, registered once at start and looked
// up by type by commands and handlers for the rest of the process. Each state owns its
// own lock; the registry itself is only written during start-up and setup.
#pragma once

#include "logfile/logging.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace varelix {

class ManagedStateRegistry {
public:
    // Registering a type twice is a programming error that stops the process.
    template <typename T>
    T& manage(std::shared_ptr<T> value) {
        std::unique_lock lock(m_mutex);
        auto [it, inserted] = m_states.emplace(std::type_index(typeid(T)), value);
        if (!inserted)
            log::panic(std::string("state for type '") + typeid(T).name() + "' is already being managed");
        return *value;
    }
    template <typename T, typename... Args>
    T& emplace(Args&&... args) {
        return manage<T>(std::make_shared<T>(std::forward<Args>(args)...));
    }

    template <typename T>
    [[nodiscard]] std::shared_ptr<T> try_get() const {
        std::shared_lock lock(m_mutex);
        auto it = m_states.find(std::type_index(typeid(T)));
        if (it == m_states.end())
            return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }

    // A state asked for before it is registered is a programming error.
    template <typename T>
    [[nodiscard]] T& get() const {
        auto state = try_get<T>();
        if (!state)
            log::panic(std::string("state not managed for type '") + typeid(T).name() + "'");
        return *state;
    }

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

} // namespace varelix
