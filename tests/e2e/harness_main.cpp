// varelix-harness: the real back end without a window, for browser tests and outside
// checks. Runs the program's setup step (XDG_DATA_HOME honoured, like the program), then
// serves the embedded front end and every command over HTTP on 127.0.0.1.
//
//   varelix-harness [--port N] [--token T] [--update-feed URL --update-key BASE64]
//
// --update-feed and --update-key point the updater at a feed the test serves and at the
// public key the test signed it with, in place of the product's own.
// The first line of standard output is "listening on http://127.0.0.1:<port>". Without
// --token a random token is made and the page address carrying it is printed on the second
// line. The harness ends on SIGINT/SIGTERM, or with the code of an exit the back end asks for.
#include "harness_server.h"
#include "harness_shell.h"

#include "app/app.h"
#include "context/app_context.h"
#include "context/frontend_assets.h"
#include "lib/portable_mode.h"
#include "lib/setup.h"
#include "logfile/log.h"
#include "logfile/logging.h"
#include "opened_files/opened_files.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

using namespace varelix;

namespace {

struct Options {
    std::uint16_t port = 0;
    std::optional<std::string> token;
    // Files named after the options, handed to the setup step as the program's own command
    // line, so they are queued exactly as at a real first start.
    std::vector<std::string> files;
    std::optional<std::string> update_feed;
    std::optional<std::string> update_key;
};

[[noreturn]] void usage(char const* problem) {
    std::fprintf(stderr, "varelix-harness: %s\nusage: varelix-harness [--port N] [--token T] [--update-feed URL --update-key BASE64] [FILE...]\n", problem);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (!argument.starts_with("--")) {
            options.files.push_back(argument);
            continue;
        }
        if (i + 1 >= argc)
            usage(("missing value after " + argument).c_str());
        std::string value = argv[++i];
        if (argument == "--port") {
            char* end = nullptr;
            unsigned long port = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port > 65535)
                usage("--port takes a number from 0 to 65535");
            options.port = static_cast<std::uint16_t>(port);
        } else if (argument == "--token") {
            if (value.empty())
                usage("--token must not be empty");
            options.token = value;
        } else if (argument == "--update-feed") {
            options.update_feed = value;
        } else if (argument == "--update-key") {
            options.update_key = value;
        } else {
            usage(("unknown option " + argument).c_str());
        }
    }
    return options;
}

std::string random_token() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

} // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    if (sodium_init() < 0)
        usage("libsodium could not start");
    bool printed_token = !options.token;
    std::string token = options.token ? *options.token : random_token();

    log::init_logging();
    log::install_panic_hook();

    boost::asio::io_context io;
    int exit_code = 0;
    boost::asio::steady_timer exit_timer(io);
    // The answer of the command that asked for the exit is written before the loop stops.
    harness::HarnessShell shell([&](int code) {
        boost::asio::post(io, [&, code] {
            exit_code = code;
            exit_timer.expires_after(std::chrono::milliseconds(200));
            exit_timer.async_wait([&](boost::system::error_code) { io.stop(); });
        });
    });

    static App app;
    static AppContext context = generate_context(embedded_frontend_assets());
    if (options.update_feed)
        context.updater.endpoints = {*options.update_feed};
    if (options.update_key)
        context.updater.pubkey = *options.update_key;
    app.context = &context;
    app.shell = &shell;
    app.states.emplace<PortableMode>(PortableMode{});
    app.states.emplace<OpenedFiles>();
    std::vector<std::string> command_line{argv[0]};
    command_line.insert(command_line.end(), options.files.begin(), options.files.end());
    std::error_code cwd_error;
    auto working_folder = std::filesystem::current_path(cwd_error);
    auto set_up = setup(app, SetupOptions{std::nullopt, command_line, cwd_error ? std::string() : working_folder.string()});
    if (!set_up) {
        log::error(log::lib, "échec de la préparation : {}", set_up.error());
        return 1;
    }

    harness::HarnessServer server(app, io, options.port, token);
    shell.attach(server);

    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](boost::system::error_code error, int) {
        if (!error)
            io.stop();
    });

    std::cout << "listening on http://127.0.0.1:" << server.port() << "\n";
    if (printed_token)
        std::cout << "page: http://127.0.0.1:" << server.port() << "/?token=" << token << "\n";
    std::cout.flush();

    io.run();
    std::cout.flush();
    std::_Exit(exit_code);
}
