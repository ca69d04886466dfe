#include "tests/apps/desktop/game_service/redis_fixture.h"

#include <cstdint>
#include <cstdio>

namespace gridora::desktop::game_service::testing {

std::unique_ptr<engine2d::testing::TempFolder> RedisTest::folder_;
std::unique_ptr<RedisServer> RedisTest::server_;

namespace {

uint64_t fnv1a(std::string_view text, uint64_t seed) {
    uint64_t hash = seed;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

std::string idOf(const std::string& name) {
    char id[33];
    std::snprintf(id, sizeof id, "%016llx%016llx",
                  static_cast<unsigned long long>(fnv1a(name, 0xcbf29ce484222325ULL)),
                  static_cast<unsigned long long>(fnv1a(name, 0x84222325cbf29ce4ULL)));
    return id;
}

void RedisTest::SetUpTestSuite() {
    folder_ = std::make_unique<engine2d::testing::TempFolder>();
    server_ = RedisServer::start(folder_->path());
}

void RedisTest::TearDownTestSuite() {
    server_.reset();
    folder_.reset();
}

void RedisTest::SetUp() {
    ASSERT_NE(server_, nullptr) << "no redis-server could be started (tools/setup.sh installs it)";
    const std::unique_ptr<RedisConnection> redis = connect();
    ASSERT_NE(redis, nullptr);
    ASSERT_TRUE(redis->command({"FLUSHALL"}).ok());
}

std::unique_ptr<RedisConnection> RedisTest::connect() const {
    return RedisConnection::open(address(), std::chrono::seconds(2), std::chrono::seconds(5));
}

void RedisTest::Client::beat() {
    std::mutex mutex;
    std::condition_variable done;
    bool beaten = false;
    service->beat([&] {
        std::lock_guard lock(mutex);
        beaten = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, kPatience, [&] { return beaten; }));
}

std::unique_ptr<RedisTest::Client> RedisTest::client(const std::string& name,
                                                     GameServiceSettings settings,
                                                     const std::optional<RedisAddress>& at) {
    auto client = std::make_unique<Client>();
    client->id = idOf(name);
    client->name = name;
    settings.address = at.value_or(address());
    settings.playerName = name;
    settings.profileId = [id = client->id] { return std::optional<std::string>(id); };
    settings.beatInterval = std::chrono::milliseconds(0);
    GameServiceOutlets outlets{client->answers.outlet(), client->shown.outlet()};
    client->service = std::make_unique<GameService>(std::move(settings), std::move(outlets));
    return client;
}

std::unique_ptr<RedisTest::Client> RedisTest::signedIn(const std::string& name,
                                                       GameServiceSettings settings,
                                                       const std::optional<RedisAddress>& at) {
    std::unique_ptr<Client> signingIn = client(name, std::move(settings), at);
    signingIn->send(R"({"command": "googlelogin"})");
    EXPECT_TRUE(signingIn->answers.waitFor(command("googlelogin", "0")));
    return signingIn;
}

}  // namespace gridora::desktop::game_service::testing
