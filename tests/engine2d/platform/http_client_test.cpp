#include "engine2d/platform/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engine2d/testing/Driver.h"
#include "engine2d/testing/TempFolder.h"
#include "tests/support/loopback_http.h"

namespace engine2d {
namespace {

using namespace std::chrono_literals;

// Stands in for the director's main-thread queue: the worker posts, the test thread runs.
class MainQueue {
public:
    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }

    // Runs posted functions on this thread until one is there or the deadline passes.
    bool runOne(std::chrono::milliseconds deadline = 5000ms) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, deadline, [this] { return !queue_.empty(); })) {
            return false;
        }
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        fn();
        return true;
    }

    size_t pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
};

using loopback::Serving;
using loopback::SilentListener;

// A self-signed certificate for 127.0.0.1 and its key, as PEM files in a folder of their own.
class TestCertificate {
public:
    TestCertificate() {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                         std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            X509_add_ext(cert.get(), extension, -1);
            X509_EXTENSION_free(extension);
        }
        const bool signedOk = X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
        std::FILE* certFile = std::fopen(certPath().c_str(), "w");
        std::FILE* keyFile = std::fopen(keyPath().c_str(), "w");
        const bool written =
            certFile != nullptr && keyFile != nullptr &&
            PEM_write_X509(certFile, cert.get()) == 1 &&
            PEM_write_PrivateKey(keyFile, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
        for (std::FILE* file : {certFile, keyFile}) {
            if (file != nullptr) {
                std::fclose(file);
            }
        }
        EXPECT_TRUE(signedOk && written) << "no test certificate";
    }

    std::string certPath() const { return folder_.withSlash() + "cert.pem"; }
    std::string keyPath() const { return folder_.withSlash() + "key.pem"; }

private:
    engine2d::testing::TempFolder folder_;
};

// `size` zero bytes in gzip, as a server would send them with "Content-Encoding: gzip".
std::string gzipOfZeros(std::size_t size) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string zeros(std::size_t{1} << 20, '\0');
    std::string packed;
    char out[1 << 16];
    for (std::size_t left = size; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const std::size_t n = std::min(left, zeros.size());
            left -= n;
            stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
            stream.avail_in = static_cast<uInt>(n);
        }
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, Z_NO_FLUSH);
            packed.append(out, sizeof out - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(out);
        stream.avail_out = sizeof out;
        status = deflate(&stream, Z_FINISH);
        packed.append(out, sizeof out - stream.avail_out);
    }
    deflateEnd(&stream);
    return packed;
}

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Game") + ":" + req.body, "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'b'), "application/octet-stream");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // No length up front: the cap has to stop the body as it arrives.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string piece(1024, 'c');
                for (int i = 0; i < 8; ++i) {
                    sink.write(piece.data(), piece.size());
                }
                sink.done();
                return true;
            });
        });
        serving.emplace(server);
    }

    std::string url(const std::string& path) const { return serving->url("http", path); }

    static HttpRequest get(const std::string& address, const std::string& tag = {}) {
        HttpRequest request;
        request.url = address;
        request.tag = tag;
        return request;
    }

    // Sends one request and returns its response, checking it arrived on this thread.
    HttpResponse fetch(HttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> result;
        std::thread::id deliveredOn;
        request.callback = [&](const HttpResponse& r) {
            result = r;
            deliveredOn = std::this_thread::get_id();
        };
        client.send(std::move(request));
        EXPECT_TRUE(main.runOne()) << "no response delivered";
        EXPECT_EQ(deliveredOn, std::this_thread::get_id());
        return result.value_or(HttpResponse{});
    }

    httplib::Server server;
    std::optional<Serving> serving;
    MainQueue main;
    HttpClient::Dispatcher dispatcher = [this](std::function<void()> fn) {
        main.post(std::move(fn));
    };
};

TEST_F(HttpClientTest, GetAndPostDeliverStatusAndBodyOnTheMainThread) {
    HttpClient client(dispatcher);
    HttpResponse got = fetch(client, get(url("/hello"), "greeting"));
    EXPECT_TRUE(got.succeeded);
    EXPECT_EQ(got.responseCode, 200);
    EXPECT_EQ(got.body, "hello there");
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.tag, "greeting");

    HttpRequest post = get(url("/echo"));
    post.type = HttpRequest::Type::Post;
    post.body = std::string("a\0b", 3);
    post.headers = {"X-Game: gridora"};
    HttpResponse posted = fetch(client, post);
    EXPECT_TRUE(posted.succeeded);
    EXPECT_EQ(posted.body, std::string("gridora:a\0b", 11));
}

TEST_F(HttpClientTest, FailuresGiveAnUnsuccessfulResponseWithTheReason) {
    SilentListener silent;
    int refusedPort = 0;
    {
        SilentListener closed;
        refusedPort = closed.port();
    }
    struct Case {
        std::string name;
        std::string url;
        int status;
        std::string errorPart;
    };
    const Case cases[] = {
        {"not found", url("/missing"), 404, "404"},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", 0, "imed out"},
        {"refused", "http://127.0.0.1:" + std::to_string(refusedPort) + "/", 0, "onnect"},
        {"body over the cap", url("/big"), 200, "exceeds 1000 bytes"},
        {"chunked body over the cap", url("/chunked"), 200, "exceeds 1000 bytes"},
        {"not http", "file:///etc/passwd", 0, "rotocol"},
    };
    HttpClient client(dispatcher);
    client.setTimeoutForRead(300ms);
    client.setMaxBodySize(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse got = fetch(client, get(c.url));
        EXPECT_FALSE(got.succeeded);
        EXPECT_EQ(got.responseCode, c.status);
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        if (c.status != 404) {
            EXPECT_EQ(got.body, "");
        }
    }
}

// A redirect is followed only by a GET, and never from https to http: a POST would carry its
// body and headers to wherever the first server points, a downgrade would carry them in clear.
TEST_F(HttpClientTest, RedirectsAreFollowedOnlyByGetsAndNeverDownTheScheme) {
    std::atomic<int> elsewhereHits = 0;
    httplib::Server elsewhere;
    elsewhere.set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
        ++elsewhereHits;
        res.set_content("elsewhere", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    Serving elsewhereServing(elsewhere);

    TestCertificate certificate;
    httplib::SSLServer secure(certificate.certPath().c_str(), certificate.keyPath().c_str());
    ASSERT_TRUE(secure.is_valid());
    secure.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello in private", "text/plain");
    });
    Serving secureServing(secure);
    const std::string secureHello = secureServing.url("https", "/hello");
    const std::string plainElsewhere = elsewhereServing.url("http", "/x");
    secure.Get("/to-secure", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secureHello, 302);
    });
    secure.Get("/to-plain", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plainElsewhere, 302);
    });
    for (int status : {301, 302, 303, 307, 308}) {
        server.Post("/moved" + std::to_string(status),
                    [&, status](const httplib::Request&, httplib::Response& res) {
                        res.set_redirect(plainElsewhere, status);
                    });
    }
    server.Get("/to-hello", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(url("/hello"), 302);
    });
    server.Get("/to-elsewhere", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plainElsewhere, 302);
    });

    HttpClient client(dispatcher);
    client.setSSLVerification(certificate.certPath());
    struct Case {
        const char* name;
        std::string url;
        bool post;
        std::string body;  // empty: refused with the first server's status
        int status;
    };
    const Case cases[] = {
        {"get, same server", url("/to-hello"), false, "hello there", 200},
        {"get, another server", url("/to-elsewhere"), false, "elsewhere", 200},
        {"get, https to https", secureServing.url("https", "/to-secure"), false, "hello in private",
         200},
        {"get, https to http", secureServing.url("https", "/to-plain"), false, "", 302},
        {"post 301", url("/moved301"), true, "", 301},
        {"post 302", url("/moved302"), true, "", 302},
        {"post 303", url("/moved303"), true, "", 303},
        {"post 307", url("/moved307"), true, "", 307},
        {"post 308", url("/moved308"), true, "", 308},
    };
    int expectedHits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = get(c.url);
        if (c.post) {
            request.type = HttpRequest::Type::Post;
            request.body = "secret=1";
            request.headers = {"X-Game: gridora"};
        }
        HttpResponse got = fetch(client, request);
        EXPECT_EQ(got.succeeded, !c.body.empty()) << got.error;
        EXPECT_EQ(got.responseCode, c.status);
        if (c.body.empty()) {
            EXPECT_FALSE(got.error.empty());
        } else {
            EXPECT_EQ(got.body, c.body);
        }
        expectedHits += c.body == "elsewhere" ? 1 : 0;
        EXPECT_EQ(elsewhereHits, expectedHits) << "no request may reach the other server";
    }
}

// What an answer may cost is bounded however it is packed: a small gzip body that unpacks past
// the body cap, and headers past their own cap, end the transfer with a reason.
TEST_F(HttpClientTest, DecompressionBombsAndOversizedHeadersAreCut) {
    const std::string bomb = gzipOfZeros(std::size_t{64} << 20);
    ASSERT_LT(bomb.size(), std::size_t{1} << 20);
    server.Get("/bomb", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bomb, "application/octet-stream");
    });
    server.Get("/one-fat-header", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Fat", std::string(HttpClient::kMaxHeaderSize, 'h'));
        res.set_content("ok", "text/plain");
    });
    server.Get("/many-headers", [](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 100; ++i) {
            res.set_header("X-Many-" + std::to_string(i), std::string(8 * 1024, 'm'));
        }
        res.set_content("ok", "text/plain");
    });
    server.Get("/fair-headers", [](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 6; ++i) {
            res.set_header("X-Fair-" + std::to_string(i), std::string(8 * 1024, 'f'));
        }
        res.set_content("ok", "text/plain");
    });
    HttpClient client(dispatcher);
    client.setMaxBodySize(std::size_t{1} << 20);
    const struct {
        const char* path;
        std::string errorPart;
    } cases[] = {
        {"/bomb", "response body exceeds 1048576 bytes"},
        {"/one-fat-header", "response headers exceed 65536 bytes"},
        {"/many-headers", "response headers exceed 65536 bytes"},
        {"/fair-headers", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse got = fetch(client, get(url(c.path)));
        EXPECT_EQ(got.succeeded, c.errorPart.empty());
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        EXPECT_EQ(got.body, c.errorPart.empty() ? "ok" : "");
    }
}

TEST_F(HttpClientTest, ShutdownCancelsRunningRequestsWithoutCallingBack) {
    SilentListener silent;
    bool called = false;
    auto started = std::chrono::steady_clock::now();
    {
        HttpClient client(dispatcher);
        for (int i = 0; i < 3; ++i) {
            HttpRequest request = get("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
            request.callback = [&](const HttpResponse&) { called = true; };
            client.send(std::move(request));
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // not the 30 s time-out
    EXPECT_EQ(main.pending(), 0u);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, TheSharedClientDeliversInAFrameOfTheDirector) {
    engine2d::testing::Driver driver;
    bool called = false;
    HttpRequest request = get(url("/hello"));
    request.callback = [&](const HttpResponse& r) { called = r.succeeded; };
    HttpClient::getInstance()->send(std::move(request));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!called && std::chrono::steady_clock::now() < deadline) {
        driver.frame();
        std::this_thread::yield();
    }
    EXPECT_TRUE(called);
    HttpClient::destroyInstance();
}

}  // namespace
}  // namespace engine2d
