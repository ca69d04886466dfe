// Host answers per second from the queue through parse and fan-out to three listeners, the way
// the engine's thread handles them: the host's push, one pump, one dispatch.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <utility>

#include "gridora/service/host_answer_queue.h"
#include "gridora/service/zt_play_game_listener.h"

namespace {

class Sink : public gridora::ZtPlayGameListener {
public:
    void onLoginSuccess() override { ++events; }
    void onMessage(std::string text) override { bytes += text.size(); }
    void onSetData(std::string text) override { bytes += text.size(); }

    std::size_t events = 0;
    std::size_t bytes = 0;
};

// A mix of what a match brings: peer moves, room events and a login.
std::array<std::string, 4> answerMix(int serial) {
    const std::string n = std::to_string(serial);
    return {
        R"({"command":"onmessage","ret_code":"0","ret_msg":"{\n   \"command\" : \"putstone\",\n   \"x\" : 7,\n   \"y\" : )" +
            n + R"(\n}\n"})",
        R"({"command":"onsetdata","ret_code":"0","ret_msg":"{\"setdatacom\":\"setopp\",\"name\":\"P)" +
            n + R"(\"}"})",
        R"({"command":"onmessage","ret_code":"0","ret_msg":"{\"command\":\"ping\",\"t\":)" + n +
            R"(}"})",
        R"({"command":"googlelogin","ret_code":"0","ret_msg":")" + n + R"("})",
    };
}

void BM_HostAnswerParseAndFanOut(benchmark::State& state) {
    gridora::service::HostAnswerQueue queue;
    gridora::service::ZtPlayGameListenerList listeners;
    std::array<Sink, 3> sinks;
    for (Sink& sink : sinks) {
        listeners.add(&sink);
    }
    bool loggedIn = false;
    int serial = 0;
    for (auto _ : state) {
        for (std::string& answer : answerMix(serial++)) {
            queue.push(std::move(answer));
        }
        while (queue.pumpOne([&](const std::string& text) {
            gridora::service::dispatchHostAnswer(text, listeners, loggedIn);
        })) {
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
    benchmark::DoNotOptimize(sinks[0].bytes);
}
BENCHMARK(BM_HostAnswerParseAndFanOut);

}  // namespace

BENCHMARK_MAIN();
