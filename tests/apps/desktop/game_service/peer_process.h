#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "tests/apps/desktop/game_service/answer_log.h"
#include "tests/support/child_process.h"

// A game's service in another process (game_service_peer), driven through its standard input
// and heard through its standard output.
namespace gridora::desktop::game_service::testing {

class PeerProcess {
public:
    PeerProcess(int port, const std::string& caFile, const std::string& name);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return child_.started(); }
    void send(const std::string& line);
    // Ends the service as a closed window does, and waits for the process.
    bool quit();
    // Ends the process at once, as a crash.
    void kill();

    AnswerLog& answers() { return answers_; }

private:
    void readOutput(int fd);
    bool awaitLine(std::size_t& seen, const std::size_t& count);

    child::ChildProcess child_;
    std::thread reader_;
    AnswerLog answers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t byes_ = 0;
    std::size_t byesSeen_ = 0;
};

}  // namespace gridora::desktop::game_service::testing
