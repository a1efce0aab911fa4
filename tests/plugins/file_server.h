// A small HTTP/1.1 server on 127.0.0.1 for the updater tests: answers GET of the paths it
// was given with their bodies (404 otherwise), one request per connection, and counts the
// requests of each path.
#pragma once

#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <istream>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace varelix::testing {

class FileServer {
public:
    // Port 0 lets the system pick a free port, which url() reads back. The acceptor is already
    // listening when the constructor ends, so a client may connect before the thread reaches
    // accept.
    FileServer() : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        m_thread = std::thread([this] { serve(); });
    }
    ~FileServer() {
        // Set before the connection below, so that the thread, once woken, sees it and leaves its
        // loop instead of waiting again.
        m_stopping = true;
        boost::system::error_code ignored;
        // Wakes the blocking accept.
        boost::asio::ip::tcp::socket poke(m_io);
        poke.connect(m_acceptor.local_endpoint(), ignored);
        m_thread.join();
    }

    void put(std::string const& path, std::string body) {
        std::lock_guard lock(m_mutex);
        m_files[path] = std::move(body);
    }
    // Counts requests answered 404 as well; a path never asked for gives 0.
    [[nodiscard]] int hits(std::string const& path) const {
        std::lock_guard lock(m_mutex);
        auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }
    // The path needs its leading slash and must match the one given to put(), since the request
    // target is looked up as it is.
    [[nodiscard]] std::string url(std::string const& path) const {
        return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) + path;
    }

private:
    void serve() {
        while (!m_stopping) {
            boost::system::error_code error;
            boost::asio::ip::tcp::socket socket(m_io);
            m_acceptor.accept(socket, error);
            // Going back to the loop condition is what ends the thread when the server is
            // stopping; after a mere accept error it tries again.
            if (error || m_stopping)
                continue;
            boost::asio::streambuf buffer;
            boost::asio::read_until(socket, buffer, "\r\n\r\n", error);
            if (error)
                continue;
            std::istream head(&buffer);
            std::string method, target;
            head >> method >> target;
            std::string status = "404 Not Found", body = "absent";
            {
                // Held only for the count and the copy of the body, so a slow client does not
                // block put() or hits().
                std::lock_guard lock(m_mutex);
                ++m_hits[target];
                if (auto it = m_files.find(target); it != m_files.end()) {
                    status = "200 OK";
                    body = it->second;
                }
            }
            std::string answer = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
            // A client that has gone away only sets the error, and the loop goes on. The socket
            // closes at the end of each pass, as the header announced.
            boost::asio::write(socket, boost::asio::buffer(answer), error);
        }
    }

    // Declared before the acceptor, which is built from it and must be destroyed first.
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, int> m_hits;
    std::thread m_thread;
};

} // namespace varelix::testing
