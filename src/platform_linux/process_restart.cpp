// ExecRestart: execv of the process's own executable.
#include "platform_linux/process_restart.h"

#include "logfile/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace varelix::platform {

std::expected<void, std::string> exec_program(std::string const& program, std::vector<std::string> const& arguments) {
    std::vector<char*> argv;
    // execv takes pointers to writable characters, so argv points into this copy, which must not
    // change once argv is filled.
    std::vector<std::string> owned = arguments;
    for (auto& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    return std::unexpected(std::string(std::strerror(errno)));
}

std::expected<void, std::string> ExecRestart::restart() {
    std::string first;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    // The arguments are separated by NUL bytes there, so reading up to the first one gives
    // argv[0]. If the file can't be read, the string stays empty and the name below stands in.
    std::getline(in, first, '\0');
    if (first.empty())
        first = "varelix";
    log::info(log::lib, "redémarrage du programme");
    return exec_program("/proc/self/exe", {first});
}

} // namespace varelix::platform
