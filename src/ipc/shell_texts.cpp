// The shell's own answer texts, spelled once.
#include "ipc/shell_texts.h"

namespace varelix::ipc {

// Builds the shell's answer strings by appending the parts in order, with names inserted
// unescaped. The two reason functions give only the inner part, which fits the `reason` argument
// of invalid_args_text.
std::string command_not_found_text(std::string_view command) {
    std::string text(COMMAND_NOT_FOUND_PREFIX);
    text += command;
    text += COMMAND_NOT_FOUND_SUFFIX;
    return text;
}

// Key "id", command "open" and reason "r" give "invalid args `id` for command `open`: r".
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
    std::string text = "invalid args `";
    text += key;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += reason;
    return text;
}

// Takes the command first, while invalid_args_text takes the key first; both are string views, so
// swapped arguments would still compile.
std::string missing_key_reason(std::string_view command, std::string_view key) {
    std::string text = "command ";
    text += command;
    text += " missing required key ";
    text += key;
    return text;
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    std::string text = "command ";
    text += command;
    text += " expected a value for key ";
    text += key;
    text += " but the IPC call used a bytes payload";
    return text;
}

std::string state_not_managed_text(std::string_view key, std::string_view command) {
    std::string text = "state not managed for key `";
    text += key;
    text += "` on command `";
    text += command;
    text += "`: no state of this type was registered";
    return text;
}

} // namespace varelix::ipc
