#include "HTTPTestSupport.h"

#include "http/IdBase64.h"
#include "http/IdException.h"
#include "http/IdSSLConnectionIntercept.h"

#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

namespace qv::http::test {
namespace {

const std::string okReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

TEST(HTTPRequestTest, GetSendsExactlyTheFiveLinesOfTheApplication) {
    HTTPExchange x(ScriptedServer::Reply(okReply));
    x.http.Request().ContentLength = 1234;
    EXPECT_EQ(x.http.Get(x.Url("/app.php?action=x")), "ok");
    ASSERT_EQ(x.server.Heads().size(), 1u);
    EXPECT_EQ(x.server.Heads()[0], "GET /app.php?action=x HTTP/1.1\r\n"
                                   "Host: 127.0.0.1\r\n"
                                   "Accept: text/html, */*\r\n"
                                   "User-Agent: Mozilla/3.0 (compatible;)\r\n\r\n");
    EXPECT_EQ(x.http.Request().ContentLength, 0);
    EXPECT_EQ(x.http.StatusCode(), 200);
    EXPECT_EQ(x.http.StatusText(), "200 OK");
}

TEST(HTTPRequestTest, DefaultsAndProtocolVersionShowInTheRequest) {
    ScriptedServer server(ScriptedServer::Reply(okReply));
    TIdHTTP http;
    http.ProtocolVersion = pv1_0;
    http.Get(UrlOf(server, "/a/b.php?x=1#top"));
    http.Get(UrlOf(server, "/a#b/c"));
    ASSERT_EQ(server.Heads().size(), 2u);
    EXPECT_EQ(server.Heads()[0], "GET /a/b.php?x=1 HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: text/html, */*\r\n"
                                 "User-Agent: Mozilla/3.0 (compatible; Orvo Library)\r\n\r\n");
    EXPECT_EQ(server.Heads()[1].substr(0, 24), "GET /a#b/c HTTP/1.0\r\nHos");
}

TEST(HTTPRequestTest, EveryRequestFieldIsWrittenInItsOrder) {
    TIdHeaderInfo info;
    info.AcceptCharSet = "utf-8";
    info.AcceptEncoding = "identity";
    info.AcceptLanguage = "de";
    info.From = "a@b";
    info.Referer = "http://r/";
    info.Connection = "close";
    info.ContentVersion = "1";
    info.ContentEncoding = "gzip";
    info.ContentLanguage = "en";
    info.ContentType = "text/plain";
    info.ContentLength = 7;
    info.ContentRangeStart = 100;
    info.Username = "Aladdin";
    info.Password = "open sesame";
    info.ProxyUsername = "p";
    info.ProxyPassword = "q";
    info.ExtraHeaders.Add("X-One: 1");
    TIdHeaderList lines;
    lines.Add("stale");
    info.WriteToLines(lines);
    EXPECT_EQ(
        lines.Lines(),
        (std::vector<std::string>{
            "Accept: text/html, */*", "Accept-Charset: utf-8", "Accept-Encoding: identity",
            "Accept-Language: de", "From: a@b", "Referer: http://r/",
            "User-Agent: Mozilla/3.0 (compatible; Orvo Library)", "Connection: close", "Content-Version: 1",
            "Content-Encoding: gzip", "Content-Language: en", "Content-Type: text/plain", "Content-Length: 7",
            "Range: bytes=100-", "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "X-One: 1"}));
    info.ProxyServer = "proxy";
    info.ContentRangeEnd = 200;
    info.WriteToLines(lines);
    EXPECT_EQ(lines[13], "Range: bytes=100-200");
    EXPECT_EQ(lines[15], "Proxy-Authorization: Basic cDpx");
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");
    EXPECT_EQ(EncodeBase64(std::string("\xff\x00", 2)), "/wA=");
}

TEST(HTTPRequestTest, ProxyGetsAbsoluteTargetAndBareHostLine) {
    ScriptedServer proxy(ScriptedServer::Reply(okReply));
    ScriptedServer direct(ScriptedServer::Reply(okReply));
    TIdHTTP http;
    http.Request().ProxyServer = "127.0.0.1";
    http.Request().ProxyPort = proxy.Port();
    EXPECT_EQ(http.Get("http://tenders.invalid/app.php?action=x#frag"), "ok");
    EXPECT_EQ(http.Get("http://tenders.invalid:8080/app.php"), "ok");
    ASSERT_EQ(proxy.Heads().size(), 2u);
    const auto requestAndHost = [](const std::string& head) {
        return head.substr(0, head.find("\r\nAccept"));
    };
    EXPECT_EQ(requestAndHost(proxy.Heads()[0]),
              "GET http://tenders.invalid/app.php?action=x HTTP/1.1\r\nHost: tenders.invalid");
    EXPECT_EQ(requestAndHost(proxy.Heads()[1]),
              "GET http://tenders.invalid:8080/app.php HTTP/1.1\r\nHost: tenders.invalid");
    http.Request().ProxyServer = "";
    http.Request().ProxyPort = 0;
    EXPECT_EQ(http.Get(UrlOf(direct, "/d")), "ok");
    ASSERT_EQ(direct.Heads().size(), 1u);
    EXPECT_EQ(direct.Heads()[0].substr(0, 15), "GET /d HTTP/1.1");
}

TEST(HTTPRequestTest, PostSendsLengthAndBodyFromListOrStream) {
    HTTPExchange x([](ScriptedPeer& peer, int) {
        const std::string head = peer.ReadHead();
        const auto at = head.find("Content-Length: ");
        if (at == std::string::npos) return;
        const int length = std::stoi(head.substr(at + 16));
        const std::string body = peer.ReadExactly(static_cast<size_t>(length));
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
        peer.Close();
    });
    framework::TStringList lines;
    lines.Add("a=1");
    lines.Add("b=2");
    framework::TMemoryStream reply;
    x.http.PerformRequest(rkPost, x.Url("/form"), &lines, &reply);
    EXPECT_EQ(reply.DataString(), "a=1\r\nb=2\r\n");
    EXPECT_NE(x.server.Heads()[0].find("Content-Length: 10\r\n"), std::string::npos);
    EXPECT_EQ(x.server.Heads()[0].substr(0, 21), "POST /form HTTP/1.1\r\n");

    framework::TMemoryStream source;
    source.Write("stream body", 11);
    framework::TMemoryStream reply2;
    x.http.PerformRequest(rkPost, x.Url("/form"), &source, &reply2);
    EXPECT_EQ(reply2.DataString(), "stream body");

    try {
        x.http.PerformRequest(rkPost, x.Url("/form"), {}, &reply2);
        FAIL();
    } catch (const EIdObjectTypeNotSupported& e) {
        EXPECT_EQ(e.Message(), "Object type not supported.");
    }
}

TEST(HTTPRequestTest, RequestHeadLeavesInOneSegmentAndSocketIsUncorkedAfter) {
    std::promise<std::string> firstReceive;
    HTTPExchange x([&](ScriptedPeer& peer, int) {
        pollfd p{peer.Fd(), POLLIN, 0};
        ::poll(&p, 1, 5000);
        char buffer[4096];
        const ssize_t n = ::recv(peer.Fd(), buffer, sizeof buffer, 0);
        firstReceive.set_value(std::string(buffer, static_cast<size_t>(std::max<ssize_t>(n, 0))));
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
        peer.ReadUntilClose();
    });
    x.http.Request().Referer = "http://referer.example/";
    x.http.Request().AcceptLanguage = "de";
    framework::TMemoryStream stream;
    x.http.Get(x.Url("/segment"), stream);
    EXPECT_EQ(firstReceive.get_future().get(),
              "GET /segment HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html, */*\r\n"
              "Accept-Language: de\r\nReferer: http://referer.example/\r\n"
              "User-Agent: Mozilla/3.0 (compatible;)\r\n\r\n");
    int corked = 1;
    socklen_t length = sizeof corked;
    ASSERT_TRUE(x.http.Connected());
    ::getsockopt(x.http.SocketHandle().Handle(), IPPROTO_TCP, TCP_CORK, &corked, &length);
    EXPECT_EQ(corked, 0);
}

TEST(HTTPRequestTest, HttpsWithoutTlsInterceptIsRefusedBeforeSending) {
    ScriptedServer server(ScriptedServer::Reply(okReply));
    TIdHTTP http;
    try {
        http.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/");
        FAIL();
    } catch (const EIdInterceptPropInvalid& e) {
        EXPECT_EQ(e.Message(), "Intercept value is not valid");
    }
    EXPECT_FALSE(http.Connected());
    // Nor would a proxy be handed the request in the clear.
    http.Request().ProxyServer = "127.0.0.1";
    http.Request().ProxyPort = server.Port();
    EXPECT_THROW(http.Get("https://secure.invalid/"), EIdInterceptPropInvalid);
    EXPECT_EQ(server.Connections(), 0);
}

TEST(HTTPRequestTest, DisconnectWithoutConnectionDoesNothing) {
    TIdHTTP http;
    EventRecorder events;
    events.Watch(http);
    http.Disconnect();
    EXPECT_TRUE(events.entries.empty());
    EXPECT_EQ(http.Port, 80);
}

// A client that has the proxy at proxyPort open a tunnel for TLS.
struct TunnelClient {
    explicit TunnelClient(uint16_t proxyPort) {
        http.SetIntercept(&tls);
        http.SetInterceptEnabled(true);
        http.Request().ProxyServer = "127.0.0.1";
        http.Request().ProxyPort = proxyPort;
    }
    TIdSSLConnectionIntercept tls;
    TIdHTTP http;
};

TEST(HTTPRequestTest, TunnelThroughProxyAsksForConnectBeforeTheIntercept) {
    std::promise<std::string> connectRequest;
    std::promise<std::string> throughTunnel;
    ScriptedServer proxy([&](ScriptedPeer& peer, int) {
        connectRequest.set_value(peer.ReadHead());
        peer.Send("HTTP/1.0 200 Connection established\r\nProxy-agent: scripted\r\nVia: 1.0 p\r\n\r\n");
        // A TLS record header: the handshake's first message, nothing of the request.
        throughTunnel.set_value(peer.ReadExactly(3));
        peer.Close();
    });
    TunnelClient tunnel(proxy.Port());
    TIdHTTP& http = tunnel.http;
    EXPECT_THROW(http.Get("https://secure.invalid/path"), EIdTLSError);
    EXPECT_EQ(connectRequest.get_future().get(), "CONNECT secure.invalid:443 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(throughTunnel.get_future().get(), std::string("\x16\x03\x01", 3));
    EXPECT_EQ(http.TunnelHost(), "secure.invalid");
    EXPECT_EQ(http.TunnelPort(), 443);
    EXPECT_EQ(http.TargetScheme(), "https");
}

TEST(HTTPRequestTest, TunnelRefusedByTheProxyIsAnError) {
    ScriptedServer proxy([](ScriptedPeer& peer, int) {
        peer.ReadHead();
        peer.Send("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n"
                  "Content-Length: 0\r\n\r\n");
        peer.ReadUntilClose();
    });
    TunnelClient tunnel(proxy.Port());
    TIdHTTP& http = tunnel.http;
    try {
        http.Get("https://secure.invalid/path");
        FAIL();
    } catch (const EIdProtocolReplyError& e) {
        EXPECT_EQ(e.ReplyErrorCode(), 407);
        EXPECT_EQ(e.Message(), "407 Proxy Authentication Required");
    }
    EXPECT_FALSE(http.Connected());
    // Left off, the intercept would let the next request go out in the clear.
    EXPECT_TRUE(http.InterceptEnabled());
}

TEST(HTTPRequestTest, TunnelHookOutlivedByItsInterceptDoesNothing) {
    ScriptedServer server([](ScriptedPeer& peer, int index) {
        if (index == 0) peer.ReadHead();
        peer.Close();
    });
    TIdSSLConnectionIntercept tls;
    {
        TIdHTTP http;
        http.SetIntercept(&tls);
        http.Request().ProxyServer = "127.0.0.1";
        http.Request().ProxyPort = server.Port();
        EXPECT_THROW(http.Get("http://h/"), EIdConnClosedGracefully);
    }
    ASSERT_TRUE(tls.OnConnect);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.SetIntercept(&tls);
    client.SetInterceptEnabled(true);
    // The stale hook does nothing; the handshake that follows meets a server that closes.
    EXPECT_THROW(client.Connect(), EIdTLSError);
    EXPECT_EQ(server.Connections(), 2);
}

} // namespace
} // namespace qv::http::test
