// Lookup in a sorted table by binary search over the names' bytes.
#include "ipc/command_table.h"

#include <algorithm>

namespace varelix {

CommandEntry const* find_command(std::span<CommandEntry const> entries, std::string_view name) {
    auto found = std::lower_bound(entries.begin(), entries.end(), name,
                                  [](CommandEntry const& entry, std::string_view key) { return entry.name < key; });
    if (found == entries.end() || found->name != name)
        return nullptr;
    return &*found;
}

} // namespace varelix
