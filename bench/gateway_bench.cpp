// The gateway's figures, each through real gateway processes and real WebSocket-over-TLS
// clients on loopback, with a password-protected redis-server of the benchmark's own:
//   RelayCapacity    matches that one Redis node holds at one peer message a second each with
//                    the relay's p99 within 2 ms: the matches grow step by step, 10 s a step,
//                    the time from the sender's stamp to the other player's receipt.
//   IdleRedisLoad    Redis commands a second per signed-in player doing nothing (target 0.2).
//   Pairings         pairings a second, both sides told, when every player asks for its next
//                    match as soon as it has one (target 20,000).
//   Connections      signed-in connections that one gateway process holds, and its memory per
//                    player (target 20,000).
//   RedisYardstick   redis-benchmark on the same server, for scale.
// Each prints its figures on lines of their own (and as counters) with the machine's load and
// the CPU of Redis, of the gateways and of the load client (the relay's runs in processes of
// its own, each under the open-file limit).
//
//   build/default/bench/gateway_bench                          all of them, a few minutes
//   build/default/bench/gateway_bench --benchmark_filter=Relay --relay_steps=5000,10000,20000
//   build/default/bench/gateway_bench --benchmark_filter=Pairings --pairing_players=8000
// Options: --relay_steps=A,B,... --relay_gateways=N --idle_players=N --pairing_players=N
//          --pairing_gateways=N --connections=N --client_threads=N --gateway_shards=N
//          --gateway_io_threads=N --redis_io_threads=N
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "apps/gateway/server/dev_files.h"
#include "apps/gateway/server/session_token.h"
#include "apps/gateway/store/redis_connection.h"
#include "apps/gateway/testing/gateway_fixture.h"
#include "apps/gateway/testing/redis_server.h"
#include "bench/gateway_load.h"
#include "engine2d/testing/TempFolder.h"
#include "gridora/util/json_text.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace {

using namespace gridora;
using bench::LoadAnswer;
using bench::LoadClient;
using gateway::RedisConnection;
using gateway::testing::GatewayProcess;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kStartMatch = R"({"command":"startmatch"})";
constexpr double kRelayBudgetMs = 2.0;
constexpr seconds kRelayWarmUp{2};
constexpr seconds kRelayWindow{10};
// Long enough for a message sent at the end of a window to arrive unless it is lost.
constexpr seconds kRelayGrace{2};
constexpr seconds kIdleSettle{2};
constexpr seconds kIdleWindow{30};
constexpr seconds kPairingWarmUp{2};
constexpr seconds kPairingWindow{10};
constexpr seconds kMemorySettle{3};
constexpr milliseconds kSignInPatience{300000};
constexpr milliseconds kPairPatience{60000};
// Ports that one source address has towards one gateway, with room to spare.
constexpr std::size_t kConnectionsPerSource = 25000;
constexpr rlim_t kOpenFilesWanted = 1 << 20;
// Files a process has beside its connections: the server's, pipes, the event loops'.
constexpr std::size_t kFilesBeside = 100;

struct Options {
    std::vector<std::size_t> relaySteps{1000, 2500, 5000, 7500, 10000};
    std::size_t relayGateways = 4;
    std::size_t idlePlayers = 2000;
    std::size_t pairingPlayers = 4000;
    std::size_t pairingGateways = 4;
    std::size_t connections = 20000;
    std::size_t clientThreads = 4;
    std::size_t shards = 4;
    std::size_t ioThreads = 2;
    std::size_t redisIoThreads = 4;
};
Options g_options;

// The server and the files that every benchmark shares.
struct Stage {
    engine2d::testing::TempFolder folder;
    gateway::DevelopmentFiles files = gateway::DevelopmentFiles::in(folder.path() / "dev");
    std::unique_ptr<gateway::testing::RedisServer> redis;
    std::unique_ptr<RedisConnection> connection;
};
Stage* g_stage = nullptr;
rlim_t g_openFiles = 0;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string fixed(double value, int decimals = 2) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

// --- the machine ---

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double cpuSecondsOf(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis start with the third, the state; user
    // and system time are the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> field(13);
    for (std::string& each : field) {
        fields >> each;
    }
    return (std::atof(field[11].c_str()) + std::atof(field[12].c_str())) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

long vmRssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// Every connection is a file here and in its gateway, which inherits the limit; raising the
// hard limit takes the privilege, without it the soft one goes up to it.
rlim_t raiseOpenFileLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t wanted = std::max(limit.rlim_max, kOpenFilesWanted);
    const rlimit raised{wanted, wanted};
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// --- the server ---

RedisConnection& redis() {
    return *g_stage->connection;
}

std::string infoField(const std::string& section, const std::string& field) {
    const std::string text(redis().command({"INFO", section}).text());
    const std::string key = "\n" + field + ":";
    const auto at = text.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const auto start = at + key.size();
    return text.substr(start, text.find('\r', start) - start);
}

int64_t commandsProcessed() {
    return std::atoll(infoField("stats", "total_commands_processed").c_str());
}

struct CommandCost {
    int64_t calls = 0;
    int64_t usec = 0;
};
using CommandStats = std::map<std::string, CommandCost>;

// INFO commandstats: "cmdstat_NAME:calls=N,usec=N,...".
CommandStats commandStats() {
    CommandStats stats;
    std::istringstream lines(std::string(redis().command({"INFO", "commandstats"}).text()));
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (!line.starts_with("cmdstat_") || colon == std::string::npos) {
            continue;
        }
        CommandCost& cost = stats[line.substr(8, colon - 8)];
        cost.calls = std::atoll(line.c_str() + line.find("calls=") + 6);
        cost.usec = std::atoll(line.c_str() + line.find("usec=") + 5);
    }
    return stats;
}

// What the server did between two readings, costliest first, per unit of the work.
void sayCommandsBetween(const CommandStats& before, const CommandStats& after, double units,
                        const std::string& unit) {
    std::vector<std::pair<std::string, CommandCost>> done;
    for (const auto& [name, cost] : after) {
        const auto old = before.find(name);
        const CommandCost was = old != before.end() ? old->second : CommandCost{};
        if (name != "info" && cost.calls > was.calls) {
            done.push_back({name, {cost.calls - was.calls, cost.usec - was.usec}});
        }
    }
    std::sort(done.begin(), done.end(),
              [](const auto& a, const auto& b) { return a.second.usec > b.second.usec; });
    for (const auto& [name, cost] : done) {
        say("  redis " + name + ": " + fixed(static_cast<double>(cost.calls) / units, 3) +
            " calls and " + fixed(static_cast<double>(cost.usec) / units, 2) + " us per " + unit);
    }
}

void flushServer() {
    redis().command({"FLUSHALL"});
    redis().command({"CONFIG", "RESETSTAT"});
}

// --- gateways ---

struct Gateways {
    std::vector<std::unique_ptr<GatewayProcess>> processes;

    std::vector<int> ports() const {
        std::vector<int> all;
        for (const auto& process : processes) {
            all.push_back(process->port());
        }
        return all;
    }
};

Gateways startGateways(std::size_t count, std::vector<std::string> extraArgs) {
    std::vector<std::string> args = {"--shards",
                                     std::to_string(g_options.shards),
                                     "--io-threads",
                                     std::to_string(g_options.ioThreads),
                                     "--connections-per-address",
                                     "1000000"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    Gateways gateways;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto process = GatewayProcess::start(g_stage->files, g_stage->redis->address(), args)) {
            gateways.processes.push_back(std::move(process));
        }
    }
    std::string line = std::to_string(gateways.processes.size()) + " gateway processes (";
    for (const std::string& arg : args) {
        line += arg + (arg.starts_with("--") ? " " : ", ");
    }
    say(line.substr(0, line.size() - 2) + ")");
    return gateways;
}

// The CPU that each part used since the meter was made, as shares of one core.
class CpuMeter {
public:
    explicit CpuMeter(const Gateways& gateways) : redisPid_(std::to_string(g_stage->redis->pid())) {
        for (const auto& process : gateways.processes) {
            gatewayPids_.push_back(std::to_string(process->pid()));
        }
        start_ = reading();
    }

    // Load processes of the benchmark's own add their CPU seconds.
    std::string report(double loadProcessSeconds = 0) const {
        std::array<double, 3> now = reading();
        now[2] += loadProcessSeconds;
        const double wall = std::chrono::duration<double>(Clock::now() - since_).count();
        auto share = [&](std::size_t part) {
            return fixed(100 * (now[part] - start_[part]) / wall, 0) + "%";
        };
        return "cpu of one core: redis " + share(0) + ", gateways " + share(1) + " (" +
               std::to_string(gatewayPids_.size()) + " processes), load client " + share(2);
    }

private:
    std::array<double, 3> reading() const {
        double gateways = 0;
        for (const std::string& pid : gatewayPids_) {
            gateways += cpuSecondsOf(pid);
        }
        return {cpuSecondsOf(redisPid_), gateways, cpuSecondsOf("self")};
    }

    std::string redisPid_;
    std::vector<std::string> gatewayPids_;
    Clock::time_point since_ = Clock::now();
    std::array<double, 3> start_{};
};

bench::LoadSettings loadSettings(std::size_t playersPerGateway) {
    bench::LoadSettings settings;
    settings.caFile = g_stage->files.certificate.string();
    settings.threads = static_cast<int>(g_options.clientThreads);
    settings.sourceAddresses = static_cast<int>(playersPerGateway / kConnectionsPerSource + 1);
    return settings;
}

// One measurement between two readings of the machine's load, which it prints and counts.
template <class Body>
void measureOnce(benchmark::State& state, const std::string& name, Body body) {
    const unsigned cores = std::thread::hardware_concurrency();
    say(name + ": load before " + loadAverage() + " on " + std::to_string(cores) + " cores");
    double before = 0;
    std::istringstream(loadAverage()) >> before;
    for (auto _ : state) {
        body();
    }
    say(name + ": load after " + loadAverage());
    double after = 0;
    std::istringstream(loadAverage()) >> after;
    state.counters["load_before"] = before;
    state.counters["load_after"] = after;
    state.counters["cores"] = cores;
}

// --- relay ---

// Each player is a file of its load process, which holds no more than the open-file limit:
// the relay's load runs in processes of its own, this many players each.
constexpr std::size_t kPlayersPerLoadProcess = 16000;
constexpr const char* kLoadProcessFlag = "--relay_load_process";
constexpr milliseconds kLoadAnswerPatience = kSignInPatience + kPairPatience + milliseconds(60000);

std::string relayCommand(int tag) {
    Json::Value body(Json::objectValue);
    body["command"] = "ping";
    body["t"] = Json::Int64(Clock::now().time_since_epoch().count());
    body["s"] = tag;
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = json::styled(body);
    return json::styled(command);
}

// The opponent that "setopp" names; none for any other answer.
std::optional<std::size_t> opponentIn(const LoadAnswer& answer) {
    if (answer.command != "onsetdata" || answer.message.find("setopp") == std::string::npos) {
        return std::nullopt;
    }
    Json::Value event;
    json::parse(answer.message, event);
    return bench::loadPlayerOfName(json::stringMember(event, "name"));
}

// An opponent that left: the game asks for another match.
bool opponentLeftIn(const LoadAnswer& answer) {
    return answer.command == "onsetdata" && answer.message.find("oppout") != std::string::npos;
}

// The q-quantile of total samples in milliseconds, the ones missing counted as the slowest.
double quantileMs(std::vector<float>& micros, std::size_t total, double q) {
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(total)));
    if (rank == 0 || rank > micros.size()) {
        return INFINITY;
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(rank - 1),
                     micros.end());
    return micros[rank - 1] / 1000.0;
}

// The players of one load process: each new player asks for a free match and learns its
// opponent from "setopp" (another process may hold it), and asks again when the opponent leaves;
// the lower number of each pair sends one stamped message a second, and the other keeps how long
// each took.
class RelayPlayers {
public:
    struct Growth {
        std::size_t senders = 0;
        std::size_t askedAgain = 0;  // since the last growth
    };
    struct Window {
        std::size_t sent = 0;
        double cpuSeconds = 0;
        std::vector<float> micros;  // of the messages received
    };

    RelayPlayers(std::size_t first, std::size_t threads, std::string caFile, std::vector<int> ports)
        : first_(first),
          opponents_(kPlayersPerLoadProcess),
          ports_(std::move(ports)),
          client_(
              settingsOf(first, threads, std::move(caFile), ports_.size()),
              [this](std::size_t player, const LoadAnswer& answer) { answered(player, answer); }) {
        for (auto& opponent : opponents_) {
            opponent = kNobody;
        }
    }

    // Grows to players, the new ones paired.
    Growth growTo(std::size_t players) {
        const std::size_t held = client_.size();
        if (players > held) {
            client_.addSignedIn(players - held, ports_, kSignInPatience);
        }
        for (std::size_t player = first_ + held; player < first_ + players; ++player) {
            askForMatch(player);
        }
        const auto until = Clock::now() + kPairPatience;
        while (playing_ < players && Clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        return {senders().size(), askedAgain_.exchange(0)};
    }

    Window measure(int tag) {
        const double cpuBefore = cpuSecondsOf("self");
        pace(kRelayWarmUp, kWarmUpTag);
        measured_ = tag;
        Window window;
        window.sent = pace(kRelayWindow, tag);
        std::this_thread::sleep_for(kRelayGrace);
        measured_ = kWarmUpTag;
        window.cpuSeconds = cpuSecondsOf("self") - cpuBefore;
        std::lock_guard lock(samplesMutex_);
        window.micros.swap(samples_);
        return window;
    }

    std::size_t dropped() const { return client_.dropped(); }

private:
    static constexpr int64_t kNobody = -1;
    static constexpr int kWarmUpTag = -1;

    static bench::LoadSettings settingsOf(std::size_t first, std::size_t threads,
                                          std::string caFile, std::size_t gateways) {
        bench::LoadSettings settings;
        settings.caFile = std::move(caFile);
        settings.firstPlayer = first;
        settings.threads = static_cast<int>(threads);
        settings.sourceAddresses =
            static_cast<int>(kPlayersPerLoadProcess / gateways / kConnectionsPerSource + 1);
        return settings;
    }

    void answered(std::size_t player, const LoadAnswer& answer) {
        if (answer.relayed) {
            relayed(answer);
        } else if (const std::optional<std::size_t> opponent = opponentIn(answer)) {
            if (opponents_.at(player - first_).exchange(static_cast<int64_t>(*opponent)) ==
                kNobody) {
                ++playing_;
            }
        } else if (opponentLeftIn(answer) &&
                   opponents_.at(player - first_).exchange(kNobody) != kNobody) {
            --playing_;
            ++askedAgain_;
            askForMatch(player);
        }
    }

    void askForMatch(std::size_t player) {
        client_.send(player, [] { return std::string(kStartMatch); });
    }

    void relayed(const LoadAnswer& answer) {
        Json::Value body;
        json::parse(answer.message, body);
        const int tag = measured_;
        if (tag == kWarmUpTag || json::intMember(body, "s", kWarmUpTag) != tag) {
            return;
        }
        const Clock::time_point sent(Clock::duration(json::int64Member(body, "t")));
        const float micros =
            std::chrono::duration<float, std::micro>(answer.received - sent).count();
        std::lock_guard lock(samplesMutex_);
        samples_.push_back(micros);
    }

    std::vector<std::size_t> senders() const {
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < opponents_.size(); ++i) {
            if (opponents_[i] > static_cast<int64_t>(first_ + i)) {
                all.push_back(first_ + i);
            }
        }
        return all;
    }

    // Each sender once a second, the senders evenly spread over the second; how many were sent.
    std::size_t pace(seconds window, int tag) {
        const std::vector<std::size_t> from = senders();
        if (from.empty()) {
            std::this_thread::sleep_for(window);
            return 0;
        }
        const std::chrono::duration<double> spacing =
            std::chrono::duration<double>(1.0) / static_cast<double>(from.size());
        const Clock::time_point start = Clock::now();
        for (std::size_t sent = 0;; ++sent) {
            const Clock::time_point due = start + std::chrono::duration_cast<Clock::duration>(
                                                      spacing * static_cast<double>(sent));
            if (due >= start + window) {
                return sent;
            }
            if (due > Clock::now()) {
                std::this_thread::sleep_until(due);
            }
            client_.send(from[sent % from.size()], [tag] { return relayCommand(tag); });
        }
    }

    const std::size_t first_;
    std::vector<std::atomic<int64_t>> opponents_;  // by player, from first_
    std::atomic<std::size_t> playing_{0};
    std::atomic<std::size_t> askedAgain_{0};
    std::atomic<int> measured_{kWarmUpTag};
    std::mutex samplesMutex_;
    std::vector<float> samples_;
    std::vector<int> ports_;
    LoadClient client_;  // last: its threads run the handlers, which use the rest
};

// The load process's side: "grow PLAYERS" and "measure TAG" come in, one a line, and
// "grown SENDERS ASKED_AGAIN" and "measured SENT CPU_SECONDS DROPPED COUNT MICROS..." go out.
int runRelayLoadProcess(std::size_t first, std::size_t threads, std::string caFile,
                        std::vector<int> ports) {
    RelayPlayers players(first, threads, std::move(caFile), std::move(ports));
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string verb;
        std::size_t number = 0;
        words >> verb >> number;
        if (verb == "grow") {
            const RelayPlayers::Growth growth = players.growTo(number);
            std::cout << "grown " << growth.senders << ' ' << growth.askedAgain << std::endl;
        } else if (verb == "measure") {
            const RelayPlayers::Window window = players.measure(static_cast<int>(number));
            std::cout << "measured " << window.sent << ' ' << window.cpuSeconds << ' '
                      << players.dropped() << ' ' << window.micros.size();
            for (const float micros : window.micros) {
                std::cout << ' ' << micros;
            }
            std::cout << std::endl;
        }
    }
    return 0;
}

// The benchmark's side of a load process.
class RelayLoadProcess {
public:
    RelayLoadProcess(std::size_t first, const std::vector<int>& ports)
        : process_("/proc/self/exe", argsOf(first, ports)) {}

    void ask(const std::string& line) { process_.writeLine(line); }

    // The words of the next line, which starts with verb; empty when none came in time.
    std::istringstream answer(std::string_view verb) {
        const auto until = Clock::now() + kLoadAnswerPatience;
        std::size_t end = std::string::npos;
        while ((end = pending_.find('\n')) == std::string::npos && readMore(until)) {
        }
        if (end == std::string::npos || !pending_.starts_with(verb)) {
            return std::istringstream();
        }
        std::istringstream words(pending_.substr(verb.size(), end - verb.size()));
        pending_.erase(0, end + 1);
        return words;
    }

private:
    static std::vector<std::string> argsOf(std::size_t first, const std::vector<int>& ports) {
        std::vector<std::string> args = {kLoadProcessFlag, std::to_string(first),
                                         std::to_string(g_options.clientThreads),
                                         g_stage->files.certificate.string()};
        for (const int port : ports) {
            args.push_back(std::to_string(port));
        }
        return args;
    }

    bool readMore(Clock::time_point until) {
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        pollfd readable{process_.output(), POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        std::array<char, 1 << 16> buffer{};
        const ssize_t got = read(process_.output(), buffer.data(), buffer.size());
        if (got <= 0) {
            return false;
        }
        pending_.append(buffer.data(), static_cast<std::size_t>(got));
        return true;
    }

    child::ChildProcess process_;
    std::string pending_;
};

using RelayLoad = std::vector<std::unique_ptr<RelayLoadProcess>>;

RelayLoad startRelayLoad(std::size_t mostPlayers, const std::vector<int>& ports) {
    RelayLoad load;
    for (std::size_t first = 0; first < mostPlayers; first += kPlayersPerLoadProcess) {
        load.push_back(std::make_unique<RelayLoadProcess>(first, ports));
    }
    say(std::to_string(load.size()) + " load processes of " +
        std::to_string(g_options.clientThreads) + " threads, at most " +
        std::to_string(kPlayersPerLoadProcess) + " players each");
    return load;
}

// Grows the load to players shared evenly, the new ones paired.
RelayPlayers::Growth growRelay(RelayLoad& load, std::size_t players) {
    for (std::size_t k = 0; k < load.size(); ++k) {
        const std::size_t share = players / load.size() + (k < players % load.size() ? 1 : 0);
        load[k]->ask("grow " + std::to_string(share));
    }
    RelayPlayers::Growth all;
    for (auto& process : load) {
        RelayPlayers::Growth growth;
        process->answer("grown") >> growth.senders >> growth.askedAgain;
        all.senders += growth.senders;
        all.askedAgain += growth.askedAgain;
    }
    return all;
}

struct RelayStep {
    std::size_t sent = 0;
    std::size_t received = 0;
    std::size_t dropped = 0;
    double loadCpuSeconds = 0;
    double p50Ms = INFINITY;
    double p99Ms = INFINITY;
    std::string quantiles;  // the tail, for the record
};

std::string tailOf(std::vector<float>& micros, std::size_t sent) {
    std::string text;
    for (const double q : {0.50, 0.90, 0.99, 0.999, 1.0}) {
        text += (text.empty() ? "" : ", ") +
                (q < 1 ? "p" + fixed(100 * q, q < 0.99 ? 0 : 1) : "max") + " " +
                fixed(quantileMs(micros, sent, q), 3) + " ms";
    }
    return text;
}

RelayStep measureRelay(RelayLoad& load, int tag) {
    for (auto& process : load) {
        process->ask("measure " + std::to_string(tag));
    }
    RelayStep step;
    std::vector<float> micros;
    for (auto& process : load) {
        std::istringstream words = process->answer("measured");
        std::size_t sent = 0, dropped = 0, count = 0;
        double cpu = 0;
        words >> sent >> cpu >> dropped >> count;
        for (float each = 0; count > 0 && words >> each; --count) {
            micros.push_back(each);
        }
        step.sent += sent;
        step.dropped += dropped;
        step.loadCpuSeconds += cpu;
    }
    step.received = micros.size();
    step.p50Ms = quantileMs(micros, step.sent, 0.50);
    step.p99Ms = quantileMs(micros, step.sent, 0.99);
    step.quantiles = tailOf(micros, step.sent);
    return step;
}

void BM_RelayCapacity(benchmark::State& state) {
    measureOnce(state, "relay", [&] {
        flushServer();
        const Gateways gateways = startGateways(g_options.relayGateways, {});
        const std::vector<std::size_t>& steps = g_options.relaySteps;
        RelayLoad load = startRelayLoad(2 * steps.back(), gateways.ports());
        std::size_t within = 0;
        std::size_t dropped = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const RelayPlayers::Growth growth = growRelay(load, 2 * steps[i]);
            const std::size_t made = growth.senders;
            // A pairing that the other player's session refused leaves this one alone at once.
            say("relay: " + std::to_string(growth.askedAgain) +
                " players asked again for a match, their opponent gone as soon as it came");
            const CpuMeter cpu(gateways);
            const CommandStats statsBefore = commandStats();
            const RelayStep step = measureRelay(load, static_cast<int>(i));
            const CommandStats statsAfter = commandStats();
            dropped = step.dropped;
            say("relay: " + std::to_string(made) + " matches (" + std::to_string(2 * made) +
                " players), " + std::to_string(step.sent / kRelayWindow.count()) +
                " messages/s: " + step.quantiles + "; " + std::to_string(step.sent) + " sent, " +
                std::to_string(step.sent - step.received) + " not received; " +
                cpu.report(step.loadCpuSeconds));
            // The readings take in the warm-up's messages too, and the presences' renewals.
            const double messages = static_cast<double>(step.sent) *
                                    static_cast<double>((kRelayWarmUp + kRelayWindow).count()) /
                                    static_cast<double>(kRelayWindow.count());
            sayCommandsBetween(statsBefore, statsAfter, messages, "message");
            state.counters["p50_ms_" + std::to_string(steps[i])] = step.p50Ms;
            state.counters["p99_ms_" + std::to_string(steps[i])] = step.p99Ms;
            if (step.p99Ms > kRelayBudgetMs || made < steps[i]) {
                break;
            }
            within = made;
        }
        say("figure: relay_matches_per_redis_node = " + std::to_string(within) +
            " (the largest step with p99 <= 2 ms at 1 message/s per match; players dropped " +
            std::to_string(dropped) + ")");
        state.counters["relay_matches_per_redis_node"] = static_cast<double>(within);
    });
}

// --- idle players ---

void BM_IdleRedisLoad(benchmark::State& state) {
    measureOnce(state, "idle", [&] {
        flushServer();
        const Gateways gateways = startGateways(1, {});
        LoadClient client(loadSettings(g_options.idlePlayers),
                          [](std::size_t, const LoadAnswer&) {});
        const std::size_t players =
            client.addSignedIn(g_options.idlePlayers, gateways.ports(), kSignInPatience);
        std::this_thread::sleep_for(kIdleSettle);
        const CpuMeter cpu(gateways);
        const CommandStats statsBefore = commandStats();
        const int64_t before = commandsProcessed();
        std::this_thread::sleep_for(kIdleWindow);
        // The later reading counts the earlier one.
        const int64_t done = commandsProcessed() - before - 1;
        const double playerSeconds = static_cast<double>(players) * kIdleWindow.count();
        const double perPlayerSecond = static_cast<double>(done) / playerSeconds;
        say("figure: redis_commands_per_idle_player_second = " + fixed(perPlayerSecond, 4) +
            " (target <= 0.2; " + std::to_string(done) + " commands for " +
            std::to_string(players) + " signed-in players in " +
            std::to_string(kIdleWindow.count()) + " s; " + cpu.report() + ")");
        sayCommandsBetween(statsBefore, commandStats(), playerSeconds, "player-second");
        state.counters["redis_commands_per_idle_player_second"] = perPlayerSecond;
    });
}

// --- pairings ---

// Players that ask for a match, and for the next one as soon as "setopp" brings one; each keeps
// the opponents it was told of while counting.
class PairingRounds {
public:
    PairingRounds(std::size_t players, std::vector<int> ports)
        : told_(players),
          ports_(std::move(ports)),
          client_(
              loadSettings(players / ports_.size()),
              [this](std::size_t player, const LoadAnswer& answer) { answered(player, answer); }) {}

    std::size_t signIn() { return client_.addSignedIn(told_.size(), ports_, kSignInPatience); }

    void start() {
        going_ = true;
        for (std::size_t player = 0; player < told_.size(); ++player) {
            askAgain(player);
        }
    }
    void count(bool on) { counting_ = on; }
    void stop() {
        going_ = false;
        client_.sync();
    }

    // Pairings counted on both sides: as often as each of two players was told of the other.
    std::size_t completed() const {
        std::unordered_map<uint64_t, std::pair<std::size_t, std::size_t>> sides;
        for (std::size_t player = 0; player < told_.size(); ++player) {
            for (const std::size_t opponent : told_[player]) {
                const auto [low, high] = std::minmax(player, opponent);
                auto& both = sides[(static_cast<uint64_t>(low) << 32) | high];
                (player == low ? both.first : both.second) += 1;
            }
        }
        std::size_t pairings = 0;
        for (const auto& [pair, both] : sides) {
            pairings += std::min(both.first, both.second);
        }
        return pairings;
    }

    std::size_t dropped() const { return client_.dropped(); }

private:
    void answered(std::size_t player, const LoadAnswer& answer) {
        const std::optional<std::size_t> opponent = opponentIn(answer);
        if (!opponent || !going_) {
            return;
        }
        if (counting_) {
            told_.at(player).push_back(*opponent);
        }
        askAgain(player);
    }

    void askAgain(std::size_t player) {
        client_.send(player, [] { return std::string(kStartMatch); });
    }

    // Each player's list is written on its own thread only.
    std::vector<std::vector<std::size_t>> told_;
    std::atomic<bool> going_{false};
    std::atomic<bool> counting_{false};
    std::vector<int> ports_;
    LoadClient client_;  // last: its threads run the handlers, which use the rest
};

void BM_Pairings(benchmark::State& state) {
    measureOnce(state, "pairings", [&] {
        flushServer();
        // A player asks again at once: far more often than a person does.
        const Gateways gateways =
            startGateways(g_options.pairingGateways, {"--frames-per-second", "100000"});
        PairingRounds rounds(g_options.pairingPlayers, gateways.ports());
        const std::size_t players = rounds.signIn();
        rounds.start();
        std::this_thread::sleep_for(kPairingWarmUp);
        const CpuMeter cpu(gateways);
        const CommandStats statsBefore = commandStats();
        rounds.count(true);
        std::this_thread::sleep_for(kPairingWindow);
        rounds.count(false);
        const CommandStats statsAfter = commandStats();
        const std::string cpuUsed = cpu.report();
        rounds.stop();
        const std::size_t pairings = rounds.completed();
        const double perSecond = static_cast<double>(pairings) / kPairingWindow.count();
        say("figure: pairings_per_second = " + fixed(perSecond, 0) + " (target >= 20000; " +
            std::to_string(pairings) + " pairings in " + std::to_string(kPairingWindow.count()) +
            " s among " + std::to_string(players) + " players, both sides told; players dropped " +
            std::to_string(rounds.dropped()) + "; " + cpuUsed + ")");
        sayCommandsBetween(statsBefore, statsAfter, static_cast<double>(pairings), "pairing");
        state.counters["pairings_per_second"] = perSecond;
    });
}

// --- connections ---

void BM_Connections(benchmark::State& state) {
    measureOnce(state, "connections", [&] {
        flushServer();
        const Gateways gateways = startGateways(1, {});
        const pid_t pid = gateways.processes.front()->pid();
        std::this_thread::sleep_for(seconds(1));
        const long before = vmRssKiB(pid);
        // The gateway, like this process, holds a file for each connection.
        const std::size_t asked =
            std::min<std::size_t>(g_options.connections, g_openFiles - kFilesBeside);
        if (asked < g_options.connections) {
            say("connections: the open-file limit of " + std::to_string(g_openFiles) +
                " per process allows " + std::to_string(asked) + " of the " +
                std::to_string(g_options.connections) + " asked for");
        }
        LoadClient client(loadSettings(asked), [](std::size_t, const LoadAnswer&) {});
        const CpuMeter cpu(gateways);
        const Clock::time_point start = Clock::now();
        const std::size_t players = client.addSignedIn(asked, gateways.ports(), kSignInPatience);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const std::string cpuUsed = cpu.report();
        std::this_thread::sleep_for(kMemorySettle);
        const long after = vmRssKiB(pid);
        const double perPlayer =
            players > 0 ? static_cast<double>(after - before) / static_cast<double>(players) : 0;
        say("figure: connections_per_gateway = " + std::to_string(players - client.dropped()) +
            " (target >= 20000; " + std::to_string(players) + " of " + std::to_string(asked) +
            " signed in in " + fixed(took, 1) + " s, dropped " + std::to_string(client.dropped()) +
            "; while signing in " + cpuUsed + ")");
        say("figure: gateway_memory_per_player_kib = " + fixed(perPlayer, 1) + " (VmRSS " +
            std::to_string(before / 1024) + " MiB before, " + std::to_string(after / 1024) +
            " MiB with the players)");
        state.counters["connections_per_gateway"] = static_cast<double>(players - client.dropped());
        state.counters["gateway_kib_per_player"] = perPlayer;
    });
}

// --- the yardstick ---

// The program's standard output; empty when it could not be started.
std::string outputOf(const std::vector<std::string>& args) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    // It warns on its error output of a password on the command line.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (started) {
        waitpid(pid, nullptr, 0);
    }
    return text;
}

// The result lines of redis-benchmark -q, printed and counted. Progress lines end in carriage
// returns, the results in line feeds.
void sayResults(benchmark::State& state, const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (line.find("requests per second") != std::string::npos) {
            say("  " + line);
            const std::string name = line.substr(0, line.find(':'));
            state.counters[name.substr(0, name.find(' ')) + "_per_second"] =
                std::atof(line.c_str() + name.size() + 1);
        }
        line.clear();
    }
}

// redis-benchmark's figures for what the gateway asks most of the server: SET and GET, and the
// relay's XADD and PUBLISH (which are not among its named tests).
void BM_RedisYardstick(benchmark::State& state) {
    measureOnce(state, "redis-benchmark", [&] {
        flushServer();
        const gateway::RedisAddress& address = g_stage->redis->address();
        const std::string port = std::to_string(address.port);
        const std::vector<std::vector<std::string>> runs = {
            {"-t", "set,get"},
            {"XADD", "yardstick", "MAXLEN", "~", "1000", "*", "body", "hello"},
            {"PUBLISH", "yardstick", "hello"},
        };
        for (const std::vector<std::string>& run : runs) {
            std::vector<std::string> args = {
                "redis-benchmark", "-h", "127.0.0.1", "-p",     port, "-a",
                address.password,  "-q", "-n",        "200000", "-P", "1"};
            args.insert(args.end(), run.begin(), run.end());
            std::string shown = "redis-benchmark -h 127.0.0.1 -p " + port +
                                " -a PASSWORD -q -n 200000 -P 1 (50 clients)";
            for (const std::string& arg : run) {
                shown += " " + arg;
            }
            say(shown);
            sayResults(state, outputOf(args));
        }
    });
}

BENCHMARK(BM_RedisYardstick)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RelayCapacity)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleRedisLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Pairings)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Connections)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// --- options ---

std::vector<std::size_t> numbersOf(std::string_view text) {
    std::vector<std::size_t> numbers;
    while (!text.empty()) {
        const std::string_view item = text.substr(0, text.find(','));
        std::size_t number = 0;
        std::from_chars(item.data(), item.data() + item.size(), number);
        if (number > 0) {
            numbers.push_back(number);
        }
        text.remove_prefix(std::min(text.size(), item.size() + 1));
    }
    return numbers;
}

// Takes one of this benchmark's own options; false for any other argument.
bool takeOption(std::string_view arg) {
    const std::map<std::string_view, std::size_t*> kNumbers = {
        {"relay_gateways", &g_options.relayGateways},
        {"idle_players", &g_options.idlePlayers},
        {"pairing_players", &g_options.pairingPlayers},
        {"pairing_gateways", &g_options.pairingGateways},
        {"connections", &g_options.connections},
        {"client_threads", &g_options.clientThreads},
        {"gateway_shards", &g_options.shards},
        {"redis_io_threads", &g_options.redisIoThreads},
        {"gateway_io_threads", &g_options.ioThreads},
    };
    const auto equals = arg.find('=');
    if (!arg.starts_with("--") || equals == std::string_view::npos) {
        return false;
    }
    const std::string_view name = arg.substr(2, equals - 2);
    const std::vector<std::size_t> values = numbersOf(arg.substr(equals + 1));
    if (name == "relay_steps" && !values.empty()) {
        g_options.relaySteps = values;
        std::sort(g_options.relaySteps.begin(), g_options.relaySteps.end());
        return true;
    }
    const auto number = kNumbers.find(name);
    if (number == kNumbers.end() || values.size() != 1) {
        return false;
    }
    *number->second = values.front();
    return true;
}

// A relay load process: its first player, its threads, the certificate and the gateways' ports.
int runAsLoadProcess(int argc, char** argv) {
    std::vector<int> ports;
    for (int i = 5; i < argc; ++i) {
        ports.push_back(std::atoi(argv[i]));
    }
    return runRelayLoadProcess(std::stoul(argv[2]), std::stoul(argv[3]), argv[4], std::move(ports));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 5 && std::string_view(argv[1]) == kLoadProcessFlag) {
        return runAsLoadProcess(argc, argv);
    }
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!takeOption(argv[i])) {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 1;
    }
    g_openFiles = raiseOpenFileLimit();
    say("open files allowed per process: " + std::to_string(g_openFiles));
    Stage stage;
    const std::string made = gateway::makeDevelopmentFiles(stage.files);
    const std::optional<std::string> password =
        gateway::loadSecret(stage.files.redisPassword.string(), "GRIDORA_REDIS_PASSWORD");
    if (made.empty() && password) {
        // Sockets read and written by threads of their own, as a server for many gateways is set.
        stage.redis = gateway::testing::RedisServer::start(
            stage.folder.path(), *password,
            {"--io-threads", std::to_string(g_options.redisIoThreads), "--io-threads-do-reads",
             "yes"});
    }
    if (stage.redis) {
        stage.connection = RedisConnection::open(stage.redis->address(), seconds(2), seconds(30));
    }
    if (!stage.connection) {
        std::fprintf(stderr, "gateway_bench: no redis-server could be started %s\n", made.c_str());
        return 1;
    }
    g_stage = &stage;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
