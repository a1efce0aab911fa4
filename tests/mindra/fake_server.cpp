/*
 * Runs a small HTTP server on a background thread, so that a test can script replies and look at
 * what a client sent. The constructor binds a port chosen by the system and starts a loop that
 * takes one connection at a time, reads the request, records it and sends the oldest queued reply.
 * The test and the server thread share the request list and the reply queue under one mutex. A
 * reply must be queued before its request arrives, because an empty queue is answered with a 500.
 */
#include "mindra/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace varelix::testing {

namespace {

int listen_on_loopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, which asks the system for a free one; getsockname then reads back the
    // number it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0)
        throw std::runtime_error("fake server: cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

void send_all(int fd, std::string const& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a client
        // that hung up show as an error here, where SIGPIPE would end the test process.
        auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

FakeServer::FakeServer() {
    // The listener must exist before the thread starts, since serve() polls it.
    m_listener = listen_on_loopback(m_port);
    m_thread = std::thread([this] { serve(); });
}

FakeServer::~FakeServer() {
    // The flag has to be set before the join, or the loop would never end. The listener is closed
    // last, once no thread uses it.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

std::string FakeServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void FakeServer::reply(FakeReply next) {
    std::lock_guard lock(m_mutex);
    m_replies.push_back(std::move(next));
}

std::vector<SeenRequest> FakeServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeServer::serve() {
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 50 ms limit lets the loop look at m_stop again; a bare accept could block for good.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        answer(client);
        ::close(client);
    }
}

void FakeServer::answer(int client) {
    std::string data;
    char buffer[65536];
    size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
        auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        data.append(buffer, static_cast<size_t>(n));
        head_end = data.find("\r\n\r\n");
    }
    SeenRequest request;
    auto head = data.substr(0, head_end);
    auto line_end = head.find("\r\n");
    auto first = head.substr(0, line_end);
    request.method = first.substr(0, first.find(' '));
    // In "POST /api/chat HTTP/1.1" the spaces are at 4 and 14, so 9 characters are taken from
    // position 5.
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    size_t at = line_end;
    while (at != std::string::npos && at < head.size()) {
        auto next = head.find("\r\n", at + 2);
        auto line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        auto colon = line.find(':');
        if (colon != std::string::npos)
            request.headers[lower(line.substr(0, colon))] = line.substr(colon + 2);
        at = next;
    }
    size_t length = request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    // The first reads may already hold part of the body, after the four bytes of the blank line.
    request.body = data.substr(head_end + 4);
    while (request.body.size() < length) {
        auto n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    FakeReply reply{.status = 500, .body = "no scripted reply"};
    {
        // The request is recorded before anything is sent, so a client that has its answer will
        // find it in requests(). The lock ends before the callback runs, which may therefore call
        // reply() or requests() itself.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (!m_replies.empty()) {
            reply = std::move(m_replies.front());
            m_replies.pop_front();
        }
    }
    if (reply.before)
        reply.before();
    auto deadline = std::chrono::steady_clock::now() + reply.delay;
    // Waiting in slices of 10 ms keeps a long delay from holding up the destructor.
    while (!m_stop && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto announced = reply.body.size() + (reply.cut_short ? 100 : 0);
    send_all(client, "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: application/json\r\n" +
                         "Content-Length: " + std::to_string(announced) + "\r\nConnection: close\r\n\r\n" + reply.body);
}

int closed_port() {
    int port = 0;
    int fd = listen_on_loopback(port);
    ::close(fd);
    return port;
}

} // namespace varelix::testing
