#include "platform/ProxyList.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::platform::test {
namespace {

const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "ftp_proxy",  "FTP_PROXY",  "all_proxy",   "ALL_PROXY"};

// Each test starts from an environment without proxy variables.
class ProxyListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProxyVariables)
            ::unsetenv(name);
    }
    void TearDown() override { SetUp(); }
};

TEST(ProxyAddress, KeepsHostAndPortOfHttpProxiesOnly) {
    const struct {
        const char* value;
        const char* address;
    } cases[] = {
        {"http://proxy.example:3128/", "proxy.example:3128"},
        {"proxy:8080", "proxy:8080"},
        {"http://user:secret@10.0.0.1:1080", "10.0.0.1:1080"},
        {"http://proxy/", "proxy"},
        {"socks5h://10.0.0.1:1080", ""},
        {"SOCKS4://10.0.0.1:1080", ""},
        {"http://a;http=evil:1/", ""},
        {"http://a b:1/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProxyAddress(c.value), c.address) << c.value;
}

TEST_F(ProxyListTest, NoVariablesGiveNoList) {
    EXPECT_EQ(QueryProxyList(), "");
}

TEST_F(ProxyListTest, SchemeVariablesBecomeEntries) {
    ::setenv("HTTP_PROXY", "http://upper:1/", 1);
    ::setenv("http_proxy", "http://proxy:3128/", 1);
    ::setenv("https_proxy", "http://secure:8443", 1);
    EXPECT_EQ(QueryProxyList(), "http=proxy:3128;https=secure:8443");
    ::setenv("all_proxy", "fallback:9", 1);
    EXPECT_EQ(QueryProxyList(), "http=proxy:3128;https=secure:8443;ftp=fallback:9");
}

TEST_F(ProxyListTest, AllProxyAloneIsTheSinglePairUnlessItIsASocksServer) {
    ::setenv("ALL_PROXY", "http://everything:8000/", 1);
    EXPECT_EQ(QueryProxyList(), "everything:8000");
    ::setenv("all_proxy", "socks5://127.0.0.1:1080", 1);
    EXPECT_EQ(QueryProxyList(), "");
    ::setenv("https_proxy", "secure:8443", 1);
    EXPECT_EQ(QueryProxyList(), "https=secure:8443");
}

TEST_F(ProxyListTest, UnusableOrOversizedValuesAreDropped) {
    ::setenv("http_proxy", "http://a;b=c:1/", 1);
    EXPECT_EQ(QueryProxyList(), "");
    ::setenv("http_proxy", ("http://" + std::string(5000, 'p') + ":1/").c_str(), 1);
    EXPECT_EQ(QueryProxyList(), "");
}

} // namespace
} // namespace qv::platform::test
