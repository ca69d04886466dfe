#include "apps/door-server/door_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine2d/testing/TempFolder.h"
#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"

namespace gridora::doorserver {
namespace {

// A server of the test's own on a loopback port, with a data file, a claims file and a content
// folder in a temporary folder.
class DoorServerTest : public ::testing::Test {
protected:
    DoorServerTest() {
        std::filesystem::create_directories(content());
        std::ofstream(folder.path() / "data.json") << R"({
            // comments are allowed
            "notice": {"en": "Hi"},
            "notice_picture": {"en": "/content/n.png", "ko": "https://cdn.example/k.png"},
            "gift": {"idx": 5, "win": 3}
        })";
        std::ofstream(content() / "n.png") << "picture";
        std::ofstream(folder.path() / "secret.txt") << "secret";
    }
    ~DoorServerTest() override { stop(); }

    std::filesystem::path content() const { return folder.path() / "content"; }
    void start(Fault fault = Fault::None) {
        server = std::make_unique<DoorServer>(
            Options{.dataFile = (folder.path() / "data.json").string(),
                    .claimsFile = (folder.path() / "claims.sqlite").string(),
                    .contentDir = content().string(),
                    .fault = fault});
        ASSERT_EQ(server->error(), "");
        port = server->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen(); });
        while (!server->isRunning()) {
            std::this_thread::yield();
        }
    }
    void stop() {
        if (server) {
            server->stop();
            thread.join();
            server.reset();
        }
    }
    httplib::Result post(const Json::Value& request) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::milliseconds(500));
        return client.Post(std::string(kEndpoint), makeJsonData(request), "text/plain");
    }
    Json::Value opened(const httplib::Result& result) {
        Json::Value answer;
        EXPECT_TRUE(result && json::parse(decriptJsonData(result->body), answer));
        return answer;
    }
    static Json::Value request(const char* ifid, const char* player, int gift = 0) {
        Json::Value value;
        value["ifid"] = ifid;
        value["player"] = player;
        if (gift != 0) {
            value["gift_idx"] = gift;
        }
        return value;
    }

    engine2d::testing::TempFolder folder;
    std::unique_ptr<DoorServer> server;
    int port = 0;
    std::thread thread;
};

TEST_F(DoorServerTest, GameInformationAndGiftClaimsKeptAcrossRestarts) {
    start();
    Json::Value info = opened(post(request("MD_GAMEINFO", "ann")));
    EXPECT_EQ(info["result"].asString(), "MD_0000");
    EXPECT_EQ(info["gift_idx"].asInt(), 5);
    Json::Value pictures;
    ASSERT_TRUE(json::parse(info["noti_url"].asString(), pictures));
    EXPECT_EQ(pictures["en"].asString(),
              "http://127.0.0.1:" + std::to_string(port) + "/content/n.png");
    EXPECT_EQ(pictures["ko"].asString(), "https://cdn.example/k.png");
    Json::Value gift;
    ASSERT_TRUE(json::parse(info["gift_desc"].asString(), gift));
    EXPECT_EQ(gift["win"].asInt(), 3);
    EXPECT_EQ(gift["reset"].asString(), "N");

    EXPECT_EQ(opened(post(request("MD_GIFT", "ann", 4)))["result"].asString(), "MD_2002");
    EXPECT_EQ(opened(post(request("MD_GIFT", "", 5)))["result"].asString(), "MD_2002");
    EXPECT_EQ(opened(post(request("MD_GIFT", "ann", 5)))["result"].asString(), "MD_0000");
    EXPECT_EQ(opened(post(request("MD_GIFT", "ann", 5)))["result"].asString(), "MD_2001");

    stop();
    start();
    EXPECT_EQ(opened(post(request("MD_GAMEINFO", "ann")))["gift_idx"].asInt(), 0);
    EXPECT_EQ(opened(post(request("MD_GAMEINFO", "bob")))["gift_idx"].asInt(), 5);
    EXPECT_EQ(opened(post(request("MD_GIFT", "ann", 5)))["result"].asString(), "MD_2001");
    EXPECT_EQ(server->claimCount(), 1);
}

TEST_F(DoorServerTest, RequestsItDoesNotKnowAreRefused) {
    start();
    EXPECT_EQ(opened(post(request("MD_OTHER", "ann")))["result"].asString(), "MD_9000");
    httplib::Client client("127.0.0.1", port);
    const httplib::Result garbage =
        client.Post(std::string(kEndpoint), "not an envelope", "text/plain");
    EXPECT_EQ(opened(garbage)["result"].asString(), "MD_9000");
    EXPECT_EQ(server->claimCount(), 0);
}

TEST_F(DoorServerTest, ContentIsServedFromItsFolderOnly) {
    std::filesystem::create_symlink(folder.path() / "secret.txt", content() / "link.txt");
    start();
    httplib::Client client("127.0.0.1", port);
    const httplib::Result picture = client.Get("/content/n.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, "picture");
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    for (const char* path :
         {"/content/../secret.txt", "/content/%2e%2e/secret.txt", "/content/..%2fsecret.txt",
          "/content//etc/passwd", "/content/link.txt", "/content/", "/content/missing.png",
          "/content/n.png%00.txt"}) {
        const httplib::Result refused = client.Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
        EXPECT_NE(refused->body, "secret") << path;
    }
}

TEST_F(DoorServerTest, EachFaultSpoilsTheAnswerAndClaimsNothing) {
    const struct {
        Fault fault;
        int status;
        const char* result;  // the opened answer's, "" when it does not open
        const char* ifid;
    } cases[] = {
        {Fault::Result, 200, "MD_9001", "MD_GAMEINFO"},
        {Fault::Ifid, 200, "MD_0000", "MD_OTHER"},
        {Fault::Envelope, 200, "", ""},
        {Fault::Http500, 500, "MD_0000", "MD_GAMEINFO"},
        {Fault::Oversize, 200, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        start(c.fault);
        const httplib::Result result = post(request("MD_GAMEINFO", "ann"));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        Json::Value answer;
        json::parse(decriptJsonData(result->body), answer);
        EXPECT_EQ(json::stringMember(answer, "result"), c.result);
        EXPECT_EQ(json::stringMember(answer, "ifid"), c.ifid);
        post(request("MD_GIFT", "ann", 5));
        EXPECT_EQ(server->claimCount(), 0);
        stop();
    }
    start(Fault::Silent);
    EXPECT_FALSE(post(request("MD_GAMEINFO", "ann"))) << "no answer within the time-out";
}

TEST(DoorServerSetupTest, ADataFileThatDoesNotReadIsReported) {
    engine2d::testing::TempFolder folder;
    std::ofstream(folder.path() / "bad.json") << "{ not json";
    std::filesystem::create_directories(folder.path() / "folder.json");
    for (const char* name : {"bad.json", "missing.json", "folder.json"}) {
        DoorServer server(Options{.dataFile = (folder.path() / name).string(),
                                  .claimsFile = (folder.path() / "c.sqlite").string()});
        EXPECT_NE(server.error(), "") << name;
        EXPECT_EQ(server.bind("127.0.0.1", 0), -1);
    }
    EXPECT_EQ(parseFault("HTTP500"), Fault::Http500);
    EXPECT_EQ(parseFault("slow"), std::nullopt);
}

}  // namespace
}  // namespace gridora::doorserver
