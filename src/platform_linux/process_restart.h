// Restarting the program: the running executable is started again in place of this
// process (exec of /proc/self/exe), so an executable the updater replaced is the one that
// runs next. Only the program's path is passed: files named at the first start are not
// opened a second time.
#pragma once

#include "plugins/plugin_services.h"

#include <string>
#include <vector>

namespace varelix::platform {

class ExecRestart final : public plugins::ProcessControl {
public:
    // Returns only on failure, with the system's error text.
    [[nodiscard]] std::expected<void, std::string> restart() override;
};

// exec of `program` with `arguments` (argv[0] first); returns only on failure.
[[nodiscard]] std::expected<void, std::string> exec_program(std::string const& program,
                                                            std::vector<std::string> const& arguments);

} // namespace varelix::platform
