// The command line's side of the socket: one request out, the answer read to its last line.
#include "logic/app/InstanceClient.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A server that takes one connection, reads one line and answers with the text given.
class OneShotServer {
public:
    OneShotServer(const std::string& path, std::function<std::string(const std::string&)> answer) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 1);
        m_thread = std::thread([this, answer] {
            const int client = ::accept(m_fd, nullptr, nullptr);
            std::string line;
            char c = 0;
            while (::read(client, &c, 1) == 1 && c != '\n')
                line += c;
            received = line;
            const std::string text = answer(line);
            [[maybe_unused]] auto n = ::write(client, text.data(), text.size());
            ::close(client);
        });
    }
    ~OneShotServer() {
        m_thread.join();
        ::close(m_fd);
    }
    std::string received;

private:
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace

TEST(InstanceClient, LinesBeforeTheLastAreTheAnswerAndTheLastSaysHowItWent) {
    TemporaryFolder folder;
    const std::string path = (folder.path() / "s").string();
    struct Case {
        std::string answer;
        bool ok;
        std::vector<std::string> lines;
        std::string failure;
    };
    for (const Case& c :
         {Case{"ok\n", true, {}, ""}, Case{"a\tb\nc\nok\n", true, {"a\tb", "c"}, ""},
          Case{"failed: no window to place\n", false, {}, "no window to place"}}) {
        Expected<InstanceReply> reply = Error{"not sent"};
        {
            OneShotServer server(path, [&](const std::string&) { return c.answer; });
            reply = InstanceClient::send(path, {InstanceRequest::Kind::place, "left"},
                                         std::chrono::seconds(5));
            std::filesystem::remove(path);
        }
        ASSERT_TRUE(reply) << reply.error().description;
        EXPECT_EQ(reply.value().ok, c.ok);
        EXPECT_EQ(reply.value().lines, c.lines);
        EXPECT_EQ(reply.value().failure, c.failure);
    }
}

TEST(InstanceClient, NoServerACutAnswerAndAStrangeAnswerAreErrors) {
    TemporaryFolder folder;
    const std::string path = (folder.path() / "s").string();
    EXPECT_FALSE(InstanceClient::send(path, {}, std::chrono::seconds(1)));
    for (const char* answer : {"", "ok", "maybe\n"}) {
        OneShotServer server(path, [&](const std::string&) { return std::string(answer); });
        EXPECT_FALSE(InstanceClient::send(path, {}, std::chrono::seconds(5))) << answer;
        std::filesystem::remove(path);
    }
}
