// The desktop game service under load, on a redis-server of its own on loopback:
//   Pairing     1,000 players ask for a free-rules match at once over 50 connections, each
//               pairing made as the service makes it (the Lua script, which also tells both
//               players' sessions); pairings per second, none paired twice.
//   Relay       200 matches between 400 whole services, moves sent at a steady total rate;
//               the time from the sender's command to the other service's answer, p50 and p99.
//   MatchMemory the server's memory for one match that relayed 400 peer messages.
// After the benchmarks, redis-benchmark's figure for a one-line Lua script with 50 clients on
// the same server, for comparison.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "apps/desktop/game_service/game_service.h"
#include "apps/desktop/game_service/matches.h"
#include "apps/desktop/game_service/matchmaking.h"
#include "apps/desktop/game_service/player_store.h"
#include "apps/desktop/game_service/profile.h"
#include "apps/desktop/game_service/testing/redis_server.h"
#include "engine2d/testing/TempFolder.h"
#include "gridora/util/json_text.h"

extern char** environ;

namespace {

using namespace gridora::desktop::game_service;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 1000;
constexpr int kConnections = 50;
constexpr int kMatches = 200;
constexpr int kMovesPerMatch = 50;
constexpr int kMessagesPerMatch = 400;

RedisAddress g_address;

std::unique_ptr<RedisConnection> connect() {
    return RedisConnection::open(g_address, std::chrono::seconds(2), std::chrono::seconds(10));
}

void flush() {
    connect()->command({"FLUSHALL"});
}

MatchRequest requestOf(const MatchPlayer& player) {
    return {player.id, player.session, player.name, Rule::Free, std::chrono::milliseconds(60000)};
}

// The requests of players[first], players[first + step], ... over one connection, depth of them
// in flight at a time: one by one as the service sends them, or pipelined as a front end for
// many players would. A pairing tells both sessions in the same script call.
bool askAll(RedisConnection& redis, const std::vector<MatchPlayer>& players, std::size_t first,
            std::size_t step, std::size_t depth, std::vector<std::string>& paired) {
    std::vector<std::size_t> batch;
    bool ok = true;
    auto flushBatch = [&] {
        std::vector<MatchRequest> requests;
        for (const std::size_t p : batch) {
            requests.push_back(requestOf(players[p]));
        }
        const std::vector<Pairing> pairings =
            depth == 1 ? std::vector<Pairing>{Matchmaker::request(redis, requests.front())}
                       : Matchmaker::requestAll(redis, requests);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            ok = ok && (pairings[i].outcome == Pairing::Outcome::Queued ||
                        pairings[i].outcome == Pairing::Outcome::Paired);
            if (pairings[i].outcome == Pairing::Outcome::Paired) {
                paired.push_back(players[batch[i]].id);
                paired.push_back(pairings[i].partner);
            }
        }
        batch.clear();
    };
    for (std::size_t p = first; p < players.size(); p += step) {
        batch.push_back(p);
        if (batch.size() == depth) {
            flushBatch();
        }
    }
    if (!batch.empty()) {
        flushBatch();
    }
    return ok;
}

double serverSeconds(RedisConnection& redis) {
    const std::string info(redis.command({"INFO", "cpu"}).text());
    double total = 0;
    for (const char* key : {"used_cpu_sys:", "used_cpu_user:"}) {
        const auto at = info.find(key);
        total += at == std::string::npos ? 0 : std::stod(info.substr(at + std::strlen(key)));
    }
    return total;
}

void BM_Pairing(benchmark::State& state) {
    std::vector<std::unique_ptr<RedisConnection>> connections;
    connections.reserve(kConnections);
    for (int i = 0; i < kConnections; ++i) {
        connections.push_back(connect());
    }
    std::vector<MatchPlayer> players;
    players.reserve(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back({randomToken(), "player" + std::to_string(i), randomToken()});
    }
    std::size_t pairings = 0;
    double serverCpu = 0;
    for (auto _ : state) {
        flush();
        std::mutex mutex;
        std::vector<std::string> paired;
        std::atomic<bool> failed = false;
        std::barrier start(kConnections + 1);
        std::vector<std::thread> threads;
        threads.reserve(kConnections);
        const auto depth = static_cast<std::size_t>(state.range(0));
        for (int t = 0; t < kConnections; ++t) {
            threads.emplace_back([&, t] {
                std::vector<std::string> mine;
                start.arrive_and_wait();
                if (!askAll(*connections[t], players, t, kConnections, depth, mine)) {
                    failed = true;
                }
                std::lock_guard lock(mutex);
                paired.insert(paired.end(), mine.begin(), mine.end());
            });
        }
        const double cpuBefore = serverSeconds(*connections[0]);
        const Clock::time_point begin = Clock::now();
        start.arrive_and_wait();
        for (std::thread& thread : threads) {
            thread.join();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        serverCpu += serverSeconds(*connections[0]) - cpuBefore;
        const std::set<std::string> distinct(paired.begin(), paired.end());
        if (failed || distinct.size() != paired.size() || paired.size() != kPlayers) {
            state.SkipWithError("a player was paired twice, or not at all");
            return;
        }
        pairings += paired.size() / 2;
    }
    state.counters["pairings_per_s"] =
        benchmark::Counter(static_cast<double>(pairings), benchmark::Counter::kIsRate);
    state.counters["server_us_per_pairing"] = serverCpu * 1e6 / static_cast<double>(pairings);
}
// Arg: the requests in flight per connection: 1 as each service sends them, 20 so that all
// 1,000 players ask at the same moment.
BENCHMARK(BM_Pairing)
    ->Arg(1)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// A whole service that notes its sign-in, its match and when each move reaches it.
struct Player {
    std::mutex mutex;
    std::condition_variable changed;
    bool signedIn = false;
    int matches = 0;
    std::vector<int64_t> latencies;  // nanoseconds
    std::unique_ptr<GameService> service;

    void take(const std::string& text) {
        Json::Value answer;
        Json::Value body;
        gridora::json::parse(text, answer);
        const std::string command = gridora::json::stringMember(answer, "command");
        gridora::json::parse(gridora::json::stringMember(answer, "ret_msg"), body);
        const int64_t now = Clock::now().time_since_epoch().count();
        std::lock_guard lock(mutex);
        if (command == "googlelogin") {
            signedIn = gridora::json::stringMember(answer, "ret_code") == "0";
        } else if (command == "onsetdata") {
            matches += gridora::json::stringMember(body, "setdatacom") == "setopp" ? 1 : 0;
        } else if (command == "onmessage" &&
                   gridora::json::stringMember(body, "command") == "msg_main_trunend") {
            latencies.push_back(now - std::stoll(gridora::json::stringMember(body, "sent", "0")));
        }
        changed.notify_all();
    }

    bool await(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), done);
    }

    void beatAndWait() {
        std::promise<void> beaten;
        service->beat([&beaten] { beaten.set_value(); });
        beaten.get_future().wait();
    }
};

std::unique_ptr<Player> newPlayer(int index) {
    auto player = std::make_unique<Player>();
    GameServiceSettings settings;
    settings.address = g_address;
    settings.playerName = "player" + std::to_string(index);
    const std::string id = randomToken();
    settings.profileId = [id] { return std::optional<std::string>(id); };
    settings.beatInterval = std::chrono::milliseconds(0);
    settings.signInAtStart = true;
    Player* raw = player.get();
    player->service = std::make_unique<GameService>(
        settings, GameServiceOutlets{[raw](const std::string& text) { raw->take(text); }, {}});
    return player;
}

std::string moveCommand(int x, int y) {
    Json::Value move(Json::objectValue);
    move["command"] = "msg_main_trunend";
    move["x"] = x;
    move["y"] = y;
    move["sent"] = std::to_string(Clock::now().time_since_epoch().count());
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = gridora::json::styled(move);
    return gridora::json::styled(command);
}

// 400 services in 200 matches, the two players of a match next to each other.
bool startMatches(std::vector<std::unique_ptr<Player>>& players) {
    for (int i = 0; i < 2 * kMatches; ++i) {
        players.push_back(newPlayer(i));
    }
    for (int m = 0; m < kMatches; ++m) {
        Player& first = *players[2 * m];
        Player& second = *players[2 * m + 1];
        if (!first.await([&] { return first.signedIn; }) ||
            !second.await([&] { return second.signedIn; })) {
            return false;
        }
        first.service->command(R"({"command": "startmatch"})");
        first.beatAndWait();
        second.service->command(R"({"command": "startmatch"})");
        if (!first.await([&] { return first.matches == 1; }) ||
            !second.await([&] { return second.matches == 1; })) {
            return false;
        }
    }
    return true;
}

double micros(const std::vector<int64_t>& sorted, double fraction) {
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[at]) / 1000.0;
}

// Arg: the moves per second of all matches together, spread evenly; the players of a match
// take turns.
void BM_Relay(benchmark::State& state) {
    flush();
    std::vector<std::unique_ptr<Player>> players;
    if (!startMatches(players)) {
        state.SkipWithError("the matches did not start");
        return;
    }
    const auto gap = std::chrono::nanoseconds(1'000'000'000 / state.range(0));
    std::vector<int64_t> latencies;
    for (auto _ : state) {
        const Clock::time_point begin = Clock::now();
        for (int move = 0; move < kMovesPerMatch; ++move) {
            for (int m = 0; m < kMatches; ++m) {
                std::this_thread::sleep_until(begin + gap * (move * kMatches + m));
                players[2 * m + move % 2]->service->command(moveCommand(move % 15, m % 15));
            }
        }
        for (auto& player : players) {
            Player& p = *player;
            if (!p.await([&] { return p.latencies.size() >= kMovesPerMatch / 2; })) {
                state.SkipWithError("a move was lost");
                return;
            }
            std::lock_guard lock(p.mutex);
            latencies.insert(latencies.end(), p.latencies.begin(), p.latencies.end());
            p.latencies.clear();
        }
    }
    std::ranges::sort(latencies);
    state.counters["moves"] = static_cast<double>(latencies.size());
    state.counters["p50_us"] = micros(latencies, 0.50);
    state.counters["p99_us"] = micros(latencies, 0.99);
    state.counters["max_us"] = micros(latencies, 1.0);
}
BENCHMARK(BM_Relay)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int64_t usedMemory(RedisConnection& redis) {
    const std::string info(redis.command({"INFO", "memory"}).text());
    const auto at = info.find("used_memory:");
    return at == std::string::npos ? 0 : std::stoll(info.substr(at + 12));
}

void BM_MatchMemory(benchmark::State& state) {
    const std::unique_ptr<RedisConnection> redis = connect();
    const std::string message = [] {
        Json::Value move(Json::objectValue);
        move["command"] = "msg_main_trunend";
        move["x"] = 7;
        move["y"] = 3;
        return gridora::json::styled(move);
    }();
    double perMatch = 0;
    double keysPerMatch = 0;
    for (auto _ : state) {
        flush();
        const int64_t before = usedMemory(*redis);
        std::vector<MatchRecord> matches(kMatches);
        for (int m = 0; m < kMatches; ++m) {
            MatchRecord& match = matches[m];
            match.id = std::to_string(m + 1);
            match.players = {MatchPlayer{randomToken(), "player", randomToken()},
                             MatchPlayer{randomToken(), "player", randomToken()}};
            for (int n = 0; n < kMessagesPerMatch; ++n) {
                Matches::send(*redis, match.id, n % 2, message);
            }
            Matches::beat(*redis, match.id, match.players[0].id, match.players[1].id);
            Matches::beat(*redis, match.id, match.players[1].id, match.players[0].id);
        }
        // The players' inboxes hold the notices; they belong to the players, not the match.
        perMatch = static_cast<double>(usedMemory(*redis) - before) / kMatches;
        int64_t keys = 0;
        for (const char* part : {"beats", "to:a", "to:b"}) {
            keys += redis
                        ->command({"MEMORY", "USAGE", "gridora:{m:1}:" + std::string(part),
                                   "SAMPLES", "0"})
                        .integer()
                        .value_or(0);
        }
        keysPerMatch = static_cast<double>(keys);
    }
    state.counters["bytes_per_match"] = perMatch;
    state.counters["match_keys_bytes"] = keysPerMatch;
}
BENCHMARK(BM_MatchMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// redis-benchmark's own figure on this server: a one-line Lua script, 50 clients, pipeline
// depth 1 and 20. Its progress lines end in carriage returns; only the result is printed.
void runRedisBenchmark(const char* depth) {
    const std::string port = std::to_string(g_address.port);
    std::vector<const char*> argv = {"redis-benchmark",
                                     "-h",
                                     "127.0.0.1",
                                     "-p",
                                     port.c_str(),
                                     "-c",
                                     "50",
                                     "-P",
                                     depth,
                                     "-n",
                                     "200000",
                                     "-q",
                                     "EVAL",
                                     "return 1",
                                     "0",
                                     nullptr};
    int output[2];
    if (pipe(output) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                      const_cast<char* const*>(argv.data()), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    if (!started) {
        std::printf("redis-benchmark is not installed\n");
        return;
    }
    waitpid(pid, nullptr, 0);
    const auto last = text.find_last_of('\r');
    std::printf("redis-benchmark -c 50 -P %s -q EVAL \"return 1\" 0 on the same server: %s", depth,
                text.substr(last == std::string::npos ? 0 : last + 1).c_str());
}

int run(int argc, char** argv) {
    engine2d::testing::TempFolder folder;
    const std::unique_ptr<testing::RedisServer> server = testing::RedisServer::start(folder.path());
    if (!server) {
        std::fputs("game_service_bench: no redis-server could be started\n", stderr);
        return 1;
    }
    g_address = server->address();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    runRedisBenchmark("1");
    runRedisBenchmark("20");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "game_service_bench: %s\n", problem.what());
        return 1;
    }
}
