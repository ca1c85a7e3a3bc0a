#include "platform/ProxyList.h"
#include "service/FindProxy.h"
#include "service/ServiceHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace qv::service;
using qv::platform::ProxyAddress;
using qv::platform::QueryProxyList;

namespace {

const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "ftp_proxy",  "FTP_PROXY",  "all_proxy",   "ALL_PROXY"};

// Each test starts from an environment without proxy variables.
class ProxyEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProxyVariables)
            ::unsetenv(name);
    }
    void TearDown() override { SetUp(); }
};

} // namespace

TEST(FindProxyIn, FollowsTheTableOfListTexts) {
    const struct {
        const char* list;
        const char* host;
        int32_t port;
    } cases[] = {
        {"", "", 0},
        {"proxy:8080", "proxy", 8080},
        {"http=proxy:8080;https=secure:8443", "proxy", 8080},
        {"https=secure:8443;http=proxy:3128", "proxy", 3128},
        {"http=proxy", "", 0},
        {"proxy:abc", "proxy", 0},
        {"ftp=files:21;https=secure:8443", "ftp=files", 0},
        {"HTTP=upper:1;http=lower:2", "lower", 2},
        {"http=a:1;http=b:2", "a", 1},
        {"http=:3128", "", 3128},
        {"http=proxy:99999999999", "proxy", 0},
    };
    for (const auto& c : cases) {
        const ProxySetting setting = FindProxyIn(c.list, "http");
        EXPECT_EQ(setting.host, c.host) << c.list;
        EXPECT_EQ(setting.port, c.port) << c.list;
    }
}

TEST(FindProxyIn, RandomListsNeverCrash) {
    std::mt19937 random(29);
    const std::string alphabet = "http=s:;0123456789ab";
    for (int round = 0; round < 3000; ++round) {
        std::string list(random() % 40, ' ');
        for (auto& c : list)
            c = round % 3 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        const ProxySetting setting = FindProxyIn(list, "http");
        EXPECT_LE(setting.host.size(), list.size());
    }
}

TEST(ProxyAddress, KeepsHostAndPortOnly) {
    EXPECT_EQ(ProxyAddress("http://proxy.example:3128/"), "proxy.example:3128");
    EXPECT_EQ(ProxyAddress("proxy:8080"), "proxy:8080");
    EXPECT_EQ(ProxyAddress("socks5h://user:secret@10.0.0.1:1080"), "10.0.0.1:1080");
    EXPECT_EQ(ProxyAddress("http://proxy/"), "proxy");
    EXPECT_EQ(ProxyAddress("http://a;http=evil:1/"), "");
    EXPECT_EQ(ProxyAddress("http://a b:1/"), "");
    EXPECT_EQ(ProxyAddress(""), "");
}

TEST_F(ProxyEnvironment, NoVariablesMeansDirectAccess) {
    EXPECT_EQ(QueryProxyList(), "");
    const ProxySetting setting = FindProxy("http");
    EXPECT_EQ(setting.host, "");
    EXPECT_EQ(setting.port, 0);
}

TEST_F(ProxyEnvironment, SchemeVariablesBecomeEntries) {
    ::setenv("HTTP_PROXY", "http://upper:1/", 1);
    ::setenv("http_proxy", "http://proxy:3128/", 1);
    ::setenv("https_proxy", "http://secure:8443", 1);
    EXPECT_EQ(QueryProxyList(), "http=proxy:3128;https=secure:8443");
    EXPECT_EQ(FindProxy("http").host, "proxy");
    EXPECT_EQ(FindProxy("http").port, 3128);
    ::setenv("all_proxy", "fallback:9", 1);
    EXPECT_EQ(QueryProxyList(), "http=proxy:3128;https=secure:8443;ftp=fallback:9");
}

TEST_F(ProxyEnvironment, AllProxyAloneIsTheSinglePair) {
    ::setenv("ALL_PROXY", "http://everything:8000/", 1);
    EXPECT_EQ(QueryProxyList(), "everything:8000");
    EXPECT_EQ(FindProxy("http").port, 8000);
}

TEST_F(ProxyEnvironment, OnlyAnotherSchemeGivesTheTablesOddResult) {
    ::setenv("ftp_proxy", "files:21", 1);
    ::setenv("https_proxy", "secure:8443", 1);
    EXPECT_EQ(QueryProxyList(), "https=secure:8443;ftp=files:21");
    EXPECT_EQ(FindProxy("http").host, "https=secure");
    EXPECT_EQ(FindProxy("http").port, 0);
}

TEST_F(ProxyEnvironment, UnusableOrOversizedValuesAreDropped) {
    ::setenv("http_proxy", "http://a;b=c:1/", 1);
    EXPECT_EQ(QueryProxyList(), "");
    ::setenv("http_proxy", ("http://" + std::string(5000, 'p') + ":1/").c_str(), 1);
    EXPECT_EQ(QueryProxyList(), "");
    EXPECT_EQ(FindProxy("http").host, "");
}

TEST(ServiceHost, TakesTheEnvironmentOnlyWhenItIsAHost) {
    ::unsetenv("QUORVANE_SERVICE_HOST");
    EXPECT_EQ(ServiceHost(), kServiceHost);
    ::setenv("QUORVANE_SERVICE_HOST", "127.0.0.1:8080", 1);
    EXPECT_EQ(ServiceHost(), "127.0.0.1:8080");
    ::setenv("QUORVANE_SERVICE_HOST", "evil.example/x?", 1);
    EXPECT_EQ(ServiceHost(), kServiceHost);
    ::unsetenv("QUORVANE_SERVICE_HOST");
    for (const char* bad :
         {"", ":80", "h:", "h:0", "h:65536", "h:-1", "h:1x", "u@h", "h h", "h:80:81", "[::1]"})
        EXPECT_EQ(UsableServiceHost(bad), "") << bad;
    EXPECT_EQ(UsableServiceHost("tenders.example"), "tenders.example");
}
