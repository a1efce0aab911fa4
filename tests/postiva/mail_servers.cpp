// Starting and stopping the Python mail servers of the tests.
#include "postiva/mail_servers.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable, which passes the current environment on
// to the child.
extern char** environ;

namespace varelix::testing {

namespace {

// Without the variable, the path is relative to the current directory.
std::filesystem::path script() {
    char const* root = std::getenv("VARELIX_TEST_ROOT");
    return std::filesystem::path(root ? root : ".") / "tests/postiva/servers/mail_servers.py";
}

// Runs the script with `arguments`; its stdout comes back on `out_fd` when asked for.
pid_t start(std::vector<std::string> const& arguments, int* out_fd) {
    // The strings must be complete before their pointers are taken, since a growing vector could
    // move them, and must live until the spawn.
    std::vector<std::string> all = {"python3", script().string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_fds[2] = {-1, -1};
    if (out_fd) {
        if (pipe(pipe_fds) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    }
    pid_t pid = -1;
    // The spawn functions return an error number directly instead of setting errno.
    int const status = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0)
        throw std::runtime_error("cannot start python3");
    if (out_fd) {
        // The parent must give up its write end: otherwise a child that exits without printing
        // would never cause an end of file, and the constructor would wait forever.
        close(pipe_fds[1]);
        *out_fd = pipe_fds[0];
    }
    return pid;
}

} // namespace

std::filesystem::path const& test_certificates() {
    static TempDir const folder;
    // A static initializer runs once, and again on the next call if it threw. The folder is
    // declared first, so it exists by then.
    static bool const made = [] {
        pid_t const pid = start({"certs", folder.path().string()}, nullptr);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("cannot make the test certificates");
        // OpenSSL reads this variable for its trusted authorities, so it is set once ca.pem has
        // been made.
        setenv("SSL_CERT_FILE", (folder.path() / "ca.pem").c_str(), 1);
        return true;
    }();
    (void)made;
    return folder.path();
}

MailServer::MailServer(std::string const& kind, nlohmann::json const& config) : m_kind(kind) {
    auto const& certificates = test_certificates();
    for (char const* name : {"server.pem", "server.key"})
        std::filesystem::copy_file(certificates / name, m_dir / name);
    write_all(m_dir / "config.json", config.dump());
    int out = -1;
    m_pid = start({kind, m_dir.path().string(), (m_dir / "config.json").string()}, &out);
    std::string line;
    char c = 0;
    // Reading stops at the line end, because the server keeps running and the end of file would
    // not come.
    while (read(out, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(out);
    if (line.empty())
        throw std::runtime_error("the " + kind + " server did not start");
    m_port = static_cast<uint16_t>(std::stoi(line));
}

MailServer::~MailServer() {
    // The guard matters because kill with a pid of -1 would signal every process it may.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Waiting reaps the child and ensures that it has ended before the member folder is
        // destroyed.
        waitpid(m_pid, nullptr, 0);
    }
}

std::vector<std::string> MailServer::received_lines() const {
    std::vector<std::string> lines;
    // A log that cannot be opened gives an empty list.
    std::ifstream in(m_dir / (m_kind + ".log"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

nlohmann::json MailServer::read_back(int n) const {
    return nlohmann::json::parse(read_all(m_dir / ("received-" + std::to_string(n) + ".json")));
}

std::string MailServer::raw_message(int n) const {
    return read_all(m_dir / ("received-" + std::to_string(n) + ".eml"));
}

} // namespace varelix::testing
