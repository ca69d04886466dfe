#include "tests/apps/desktop/game_service/peer_process.h"

#include <unistd.h>

#include <array>

#include "tests/apps/gateway/gateway_test_fixture.h"

namespace gridora::desktop::game_service::testing {

using gateway::testing::deviceKeyOf;
using gateway::testing::idOf;

PeerProcess::PeerProcess(int port, const std::string& caFile, const std::string& name)
    : child_(GRIDORA_GAME_SERVICE_PEER,
             {std::to_string(port), caFile, idOf(name), deviceKeyOf(name), name}) {
    reader_ = std::thread([this] { readOutput(child_.output()); });
}

PeerProcess::~PeerProcess() {
    child_.kill();
    reader_.join();
}

void PeerProcess::send(const std::string& line) {
    child_.writeLine(line);
}

bool PeerProcess::quit() {
    send("quit");
    const bool said = awaitLine(byesSeen_, byes_);
    child_.wait();
    return said;
}

void PeerProcess::kill() {
    child_.kill();
}

bool PeerProcess::awaitLine(std::size_t& seen, const std::size_t& count) {
    std::unique_lock lock(mutex_);
    const bool arrived = changed_.wait_for(lock, kPatience, [&] { return count > seen; });
    seen += arrived ? 1 : 0;
    return arrived;
}

void PeerProcess::readOutput(int fd) {
    std::string pending;
    std::array<char, 4096> buffer{};
    while (true) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            constexpr std::string_view kAnswer = "answer ";
            if (line.starts_with(kAnswer)) {
                answers_.add(std::string_view(line).substr(kAnswer.size()));
                continue;
            }
            std::lock_guard lock(mutex_);
            byes_ += line == "bye" ? 1 : 0;
            changed_.notify_all();
        }
    }
}

}  // namespace gridora::desktop::game_service::testing
