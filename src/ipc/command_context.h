// What a command may take besides its JSON arguments: the application (and through it the
// shell), its own name, the label of the calling window, and managed states by type.
#pragma once

#include "app/app.h"
#include "ipc/args.h"
#include "ipc/shell_texts.h"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace varelix {

class CommandContext {
public:
    CommandContext(App& app, std::string_view command, std::string_view window_label)
        : m_app(app), m_command(command), m_window_label(window_label) {}

    [[nodiscard]] App& app() const { return m_app; }
    [[nodiscard]] std::string_view command() const { return m_command; }
    // "main" for the main window, "aide" never reaches a command.
    [[nodiscard]] std::string_view window_label() const { return m_window_label; }

    // The managed state of type T; `key` is the parameter name the error text names
    // ("tenantHolder", "state", "storage"...). The pointer may be moved into a job.
    template <typename T>
    [[nodiscard]] std::expected<std::shared_ptr<T>, ArgError> state(std::string_view key) const {
        auto found = m_app.states.try_get<T>();
        if (!found)
            return std::unexpected(ArgError{ipc::state_not_managed_text(key, m_command)});
        return found;
    }

private:
    App& m_app;
    std::string_view m_command;
    std::string_view m_window_label;
};

} // namespace varelix
