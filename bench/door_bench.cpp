// The door's figures: one game-information answer of 4 KiB from its envelope to the server
// variables applied (budget: under 100 us an answer), and the development server's answers per
// second over loopback with 8 clients at once (at least 5,000 a second).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "apps/door-server/door_server.h"
#include "engine2d/platform/HttpClient.h"
#include "gridora/app/app_manager.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"

namespace {

// A game-information answer whose opened text is about `bytes` long: notices in three
// languages, game variables and update versions for three countries, no picture, no gift.
Json::Value gameInformation(std::size_t bytes, std::size_t filled = 0) {
    Json::Value notice;
    const std::string filler(filled, 'n');
    notice["en"] = "Weekend event|" + filler;
    notice["ko"] = "주말 이벤트|" + filler;
    notice["ja"] = "週末イベント|" + filler;
    Json::Value vars;
    Json::Value update;
    for (const char* country : {"kr", "jp", "us"}) {
        vars[country]["notilink"] = "https://www.example.com/notice";
        vars[country]["crosson"] = "N";
        update[country]["version"] = 25;
        update[country]["subversion"] = 25;
    }
    Json::Value answer;
    answer["ifid"] = "MD_GAMEINFO";
    answer["result"] = "MD_0000";
    answer["noti_txt"] = gridora::json::styled(notice);
    answer["noti_url"] = "";
    answer["game_var"] = gridora::json::styled(vars);
    answer["game_up"] = gridora::json::styled(update);
    answer["gift_idx"] = 0;
    answer["gift_desc"] = "";
    answer["curtime"] = 1700000000;
    const std::size_t size = gridora::json::styled(answer).size();
    return size >= bytes ? answer : gameInformation(bytes, filled + (bytes - size + 2) / 3);
}

void BM_GameInformationAnswerApplied(benchmark::State& state) {
    gridora::testing::TestWorld world({.manager = true});
    gridora::AppManager& manager = *world.manager();
    const Json::Value answer = gameInformation(4096);
    engine2d::HttpResponse response;
    response.succeeded = true;
    response.responseCode = 200;
    response.body = gridora::makeJsonData(answer);
    const std::size_t opened = gridora::json::styled(answer).size();
    for (auto _ : state) {
        manager.connectDoorEnd(nullptr, &response);
    }
    if (gridora::VarList::getInstance()->getSVR_VAR_Notify_TxtValue().empty() ||
        manager.svrTimeMs != 1'700'000'000'000) {
        state.SkipWithError("the answer was not applied");
    }
    state.counters["answer_bytes"] = static_cast<double>(opened);
    state.counters["envelope_bytes"] = static_cast<double>(response.body.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameInformationAnswerApplied)->Unit(benchmark::kMicrosecond);

// The development server with the sample data, on a loopback port for the whole run.
class BenchServer {
public:
    BenchServer() {
        folder_ =
            std::filesystem::temp_directory_path() / ("door-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        server_ = std::make_unique<gridora::doorserver::DoorServer>(
            gridora::doorserver::Options{.dataFile = std::string(GRIDORA_DOOR_SAMPLE),
                                         .claimsFile = (folder_ / "claims.sqlite").string()});
        port_ = server_->bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->listen(); });
        while (!server_->isRunning()) {
            std::this_thread::yield();
        }
    }
    ~BenchServer() {
        server_->stop();
        thread_.join();
        server_.reset();
        std::filesystem::remove_all(folder_);
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    int port() const { return port_; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<gridora::doorserver::DoorServer> server_;
    int port_ = 0;
    std::thread thread_;
};

BenchServer& benchServer() {
    static BenchServer server;
    return server;
}

// Each thread is one client with its own kept-alive connection, asking for the game
// information as a game does at start.
void BM_DevelopmentServerAnswers(benchmark::State& state) {
    httplib::Client client("127.0.0.1", benchServer().port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);  // as the game's client (libcurl) does
    Json::Value request;
    request["ifid"] = "MD_GAMEINFO";
    request["language"] = "en_US";
    request["country"] = "US";
    request["version"] = 25;
    request["player"] = "bench-" + std::to_string(state.thread_index());
    const std::string body = gridora::makeJsonData(request);
    for (auto _ : state) {
        const httplib::Result result =
            client.Post(std::string(gridora::doorserver::kEndpoint), body, "text/plain");
        if (!result || result->status != 200) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(result->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DevelopmentServerAnswers)->Threads(8)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
