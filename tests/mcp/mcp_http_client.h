// A raw HTTP client for the local server's tests: sends bytes as they are, and reads what
// the server writes until it closes the connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace varelix::testing {

class RawConnection {
public:
    explicit RawConnection(uint16_t port) : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
    }
    RawConnection(RawConnection const&) = delete;
    RawConnection& operator=(RawConnection const&) = delete;
    ~RawConnection() { close(m_socket); }

    void send_text(std::string_view text) const { (void)::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL); }

    // Everything until the server closes (or 30 s of silence).
    [[nodiscard]] std::string read_all() const {
        timeval timeout{30, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string received;
        char chunk[4096];
        while (true) {
            auto const n = recv(m_socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                return received;
            received.append(chunk, static_cast<size_t>(n));
        }
    }

private:
    int m_socket;
};

inline std::string http_exchange(uint16_t port, std::string_view request) {
    RawConnection connection(port);
    connection.send_text(request);
    return connection.read_all();
}

// "HTTP/1.1 401 Unauthorized" gives 401; 0 when nothing came back.
inline int status_of(std::string const& response) {
    if (response.size() < 12)
        return 0;
    return std::stoi(response.substr(9, 3));
}

inline std::string body_of(std::string const& response) {
    auto const end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// A POST of `body` to /mcp with the usual headers; `extra` lines (each ending in CR LF) are
// added after them.
inline std::string mcp_post(uint16_t port, std::string const& token, std::string const& body,
                            std::string const& extra = "") {
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAuthorization: Bearer " + token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "\r\n" + body;
}

} // namespace varelix::testing
