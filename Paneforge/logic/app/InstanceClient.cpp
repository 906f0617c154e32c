// InstanceClient: connect, one line out, lines in until the server closes; every wait bounded.
#include "logic/app/InstanceClient.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Far more than the longest answer (fourteen shortcut lines); a server that sends more is not
// Paneforge.
constexpr std::size_t kMaxAnswerSize = 64 * 1024;

class Socket {
public:
    Socket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

Error systemError(const std::string& what) {
    return Error{what + ": " + std::strerror(errno)};
}

} // namespace

namespace InstanceClient {

Expected<InstanceReply> send(const std::string& socketPath, const InstanceRequest& request,
                             std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        return Error{"no socket path"};
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Socket socket;
    if (socket.fd() < 0)
        return systemError("socket");
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return systemError("connect");

    const std::string out = request.line() + "\n";
    std::size_t written = 0;
    while (written < out.size()) {
        const ssize_t n =
            ::send(socket.fd(), out.data() + written, out.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return systemError("send");
        written += static_cast<std::size_t>(n);
    }

    std::string answer;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return Error{"no answer in time"};
        pollfd readable{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return systemError("poll");
        if (ready == 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return systemError("recv");
        if (n == 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
        if (answer.size() > kMaxAnswerSize)
            return Error{"the answer is too long"};
    }

    InstanceReply reply;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < answer.size()) {
        const std::size_t end = answer.find('\n', start);
        if (end == std::string::npos)
            return Error{"the answer ended in the middle of a line"};
        lines.push_back(answer.substr(start, end - start));
        start = end + 1;
    }
    if (lines.empty())
        return Error{"no answer"};
    const std::string last = lines.back();
    lines.pop_back();
    reply.lines = std::move(lines);
    if (last == InstanceAnswer::kOk) {
        reply.ok = true;
    } else if (last.starts_with(InstanceAnswer::kFailedPrefix)) {
        reply.failure = last.substr(InstanceAnswer::kFailedPrefix.size());
    } else if (last.starts_with(InstanceAnswer::kUnknownPrefix)) {
        reply.failure = last.substr(InstanceAnswer::kUnknownPrefix.size());
        reply.unknown = true;
    } else {
        return Error{"an answer Paneforge does not give: " + last};
    }
    return reply;
}

} // namespace InstanceClient
