// HTTPS: certificates are verified, and a redirect never leads from https to plain http.
#include "ServiceServer.h"
#include "TemporaryFolder.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtHttpClient.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <gtest/gtest.h>

namespace {

// A certificate for 127.0.0.1 made for this test run only.
class TestCertificate {
public:
    TestCertificate() {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                       QString::fromStdString(key()), QStringLiteral("-out"),
                       QString::fromStdString(certificate())});
        made = openssl.waitForFinished(60'000) && openssl.exitCode() == 0;
    }
    std::string certificate() const { return (m_folder.path() / "cert.pem").string(); }
    std::string key() const { return (m_folder.path() / "key.pem").string(); }
    bool made = false;

private:
    TemporaryFolder m_folder;
};

class Tls : public testing::Test {
protected:
    static void SetUpTestSuite() { s_certificate = new TestCertificate; }
    static void TearDownTestSuite() {
        delete s_certificate;
        s_certificate = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_certificate->made) << "openssl could not make a certificate";
        m_secureServer =
            std::make_unique<ServiceServer>(s_certificate->certificate(), s_certificate->key());
        ASSERT_TRUE(m_secureServer->running());
        ASSERT_TRUE(plainServer.running());
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(m_originalTls); }

    void trustTheTestCertificate() {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QString::fromStdString(s_certificate->certificate()));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    HttpReply get(const std::string& address) {
        TraceLog trace;
        QtHttpClient http(QtHttpClient::Options{}, trace);
        std::optional<HttpReply> reply;
        http.send(HttpMethod::get, address, {{"appid", "0000000001"}},
                  [&](HttpReply r) { reply = std::move(r); });
        EXPECT_TRUE(processEventsUntil([&] { return reply.has_value(); }));
        return reply ? *reply : HttpReply(Error{"no reply"});
    }
    ServiceServer& secureServer() { return *m_secureServer; }

    ServiceServer plainServer;

private:
    static inline TestCertificate* s_certificate = nullptr;
    std::unique_ptr<ServiceServer> m_secureServer;
    QSslConfiguration m_originalTls = QSslConfiguration::defaultConfiguration();
};

TEST_F(Tls, AnUntrustedCertificateIsAnError) {
    const HttpReply reply = get(secureServer().base("code0", "https") + "/homepage/version");
    ASSERT_FALSE(reply);
    EXPECT_NE(reply.error().description.find("SSL"), std::string::npos)
        << reply.error().description;
}

TEST_F(Tls, ATrustedCertificateGivesTheReply) {
    trustTheTestCertificate();
    const HttpReply reply = get(secureServer().base("code0", "https") + "/homepage/version");
    ASSERT_TRUE(reply) << reply.error().description;
    EXPECT_EQ(reply.value()["data"]["lastest_version"], "2.0");
}

TEST_F(Tls, ARedirectFromHttpsToPlainHttpIsNotFollowed) {
    trustTheTestCertificate();
    const std::string downgrade = "downgrade-" + std::to_string(plainServer.port());
    const HttpReply reply = get(secureServer().base(downgrade, "https") + "/homepage/version");
    EXPECT_FALSE(reply);
    EXPECT_EQ(secureServer().requests().size(), 1u);
    EXPECT_TRUE(plainServer.requests().empty()) << "the plain server must never be asked";
}

} // namespace
