// The command table: each command's name, execution mode, managed states and function,
// generated at build time from commands.tsv and fixed for the life of the process.
#pragma once

#include <span>
#include <string_view>

namespace varelix {

class Args;
class CommandContext;
class Reply;

enum class ExecutionMode {
    MainThread, // inside the dispatcher's call, on the thread that delivered it
    Task,       // its own task on the command pool
    TaskAndJob, // its own task, which hands one job to the blocking pool
};

using CommandFunction = Reply (*)(CommandContext&, Args const&);

struct CommandEntry {
    std::string_view name;
    ExecutionMode mode;
    std::string_view states;  // "key:Type,…" as listed, empty for none (informative)
    CommandFunction function; // nullptr while the command is not built
};

// The generated entries, sorted by name in byte order.
[[nodiscard]] std::span<CommandEntry const> generated_command_entries();

// Exact, case-sensitive comparison of all bytes; no allocation. `entries` must be sorted
// by name in byte order.
[[nodiscard]] CommandEntry const* find_command(std::span<CommandEntry const> entries, std::string_view name);

} // namespace varelix
