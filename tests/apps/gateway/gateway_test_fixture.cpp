/*
 * Shares one redis-server, one temporary folder and one set of development files among the tests
 * of a suite, and gives each test an emptied store and a fresh gateway in its own process.
 * SetUpTestSuite makes the shared parts, SetUp flushes the store before it starts the gateway, and
 * the teardowns release things in the opposite order. The client helpers build on each other:
 * rawGame connects, hello introduces a named player, signedIn logs that player in, and meet brings
 * two signed-in games into one match.
 */
#include "tests/apps/gateway/gateway_test_fixture.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace gridora::gateway::testing {

std::unique_ptr<engine2d::testing::TempFolder> GatewayTest::folder_;
DevelopmentFiles GatewayTest::files_;
std::unique_ptr<RedisServer> GatewayTest::server_;

namespace {

// The cast to unsigned char matters: a negative char would be sign-extended and flip the upper
// bits of the hash as well.
uint64_t fnv1a(std::string_view text, uint64_t seed) {
    uint64_t hash = seed;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

// Joins two 64-bit hashes of the same text, 16 digits each, into 32 hexadecimal digits; with the
// closing zero that fills id exactly. The second seed is the first with its halves swapped, so the
// two parts differ.
std::string hex32(const std::string& text) {
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx",
                  static_cast<unsigned long long>(fnv1a(text, 0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(fnv1a(text, 0x84222325cbf29ce4ULL)));
    return id;
}

std::string firstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

std::string idOf(const std::string& name) {
    return hex32(name);
}

std::string deviceKeyOf(const std::string& name) {
    // The prefix keeps a player's key different from the id made of the same name.
    return hex32("key of " + name);
}

void GatewayTest::SetUpTestSuite() {
    folder_ = std::make_unique<engine2d::testing::TempFolder>();
    files_ = DevelopmentFiles::in(folder_->path() / "dev");
    // Unless this returns an empty text, server_ stays null and SetUp stops each test at its first
    // assertion.
    if (makeDevelopmentFiles(files_).empty()) {
        server_ = RedisServer::start(folder_->path(), firstLine(files_.redisPassword));
    }
}

void GatewayTest::TearDownTestSuite() {
    // The server was started on the folder's path, so it has to go before the folder does.
    server_.reset();
    folder_.reset();
}

void GatewayTest::SetUp() {
    ASSERT_NE(server_, nullptr) << "no redis-server could be started (tools/setup.sh installs it)";
    const std::unique_ptr<RedisConnection> redis = connect();
    ASSERT_NE(redis, nullptr);
    // Flushing comes before the gateway starts, so that it finds nothing of an earlier test.
    ASSERT_TRUE(redis->command({"FLUSHALL"}).ok());
    gateway_ = startGateway();
    ASSERT_NE(gateway_, nullptr);
}

void GatewayTest::TearDown() {
    gateway_.reset();
}

GatewaySettings GatewayTest::quickSettings() {
    GatewaySettings settings = developmentSettings(files_, server_->address());
    // A presence of 3000 ms renewed each 250 ms leaves room for about twelve renewals before it
    // lapses.
    settings.presenceLife = std::chrono::milliseconds(3000);
    settings.renewEvery = std::chrono::milliseconds(250);
    settings.resumeGrace = std::chrono::milliseconds(1000);
    return settings;
}

std::unique_ptr<Gateway> GatewayTest::startGateway(
    const std::function<void(GatewaySettings&)>& tweak) {
    GatewaySettings settings = quickSettings();
    if (tweak) {
        tweak(settings);
    }
    std::string problem;
    std::unique_ptr<Gateway> started = Gateway::start(settings, problem);
    EXPECT_NE(started, nullptr) << problem;
    return started;
}

std::unique_ptr<RedisConnection> GatewayTest::connect() const {
    return RedisConnection::open(server_->address(), std::chrono::seconds(2),
                                 std::chrono::seconds(5));
}

std::unique_ptr<RawGame> GatewayTest::rawGame(int port) {
    std::unique_ptr<RawGame> game =
        RawGame::connect(port != 0 ? port : gateway_->port(), files_.certificate.string());
    EXPECT_NE(game, nullptr);
    return game;
}

std::unique_ptr<RawGame> GatewayTest::hello(const std::string& name, std::string* token, int port) {
    std::unique_ptr<RawGame> game = rawGame(port);
    if (!game) {
        return nullptr;
    }
    EXPECT_TRUE(game->send(wire::Hello{idOf(name), deviceKeyOf(name), name, ""}));
    const std::optional<wire::ServerFrame> welcome = game->next();
    // Null when no frame came or when it was of another kind; the game is returned either way,
    // with the failure recorded and token left as it was.
    const auto* welcomed = welcome ? std::get_if<wire::Welcome>(&*welcome) : nullptr;
    EXPECT_NE(welcomed, nullptr) << name << " was not welcomed";
    if (welcomed != nullptr && token != nullptr) {
        *token = welcomed->token;
    }
    return game;
}

std::unique_ptr<RawGame> GatewayTest::signedIn(const std::string& name, std::string* token,
                                               int port) {
    std::unique_ptr<RawGame> game = hello(name, token, port);
    if (game) {
        sendCommand(*game, R"({"command": "googlelogin"})");
        EXPECT_TRUE(game->answerWith(R"("ret_code" : "0")")) << name << " was not signed in";
    }
    return game;
}

void GatewayTest::sendCommand(RawGame& game, const std::string& text) {
    EXPECT_TRUE(game.send(wire::Command{text}));
}

// Both requests go out before either answer is awaited: waiting for a's answer first would use up
// its patience, since b has not asked yet.
void GatewayTest::meet(RawGame& a, RawGame& b) {
    sendCommand(a, R"({"command": "startmatch"})");
    sendCommand(b, R"({"command": "startmatch"})");
    EXPECT_TRUE(a.answerWith("setopp"));
    EXPECT_TRUE(b.answerWith("setopp"));
}

}  // namespace gridora::gateway::testing
