#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A server program of the tests' and benchmarks' in a process of its own, its standard output
// on a pipe. The system kills it when the thread that started it ends in any way (start it from
// the main thread), and it is stopped when this object goes.
namespace gridora::gateway::testing {

class ServerProcess {
public:
    // Starts args[0], found on the PATH, with the rest of args; started() tells whether it runs.
    explicit ServerProcess(const std::vector<std::string>& args);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads the output up to the first line that holds text, and that line; none when the
    // program ended or said none within bound. From then on the output is read and dropped, so
    // that a full pipe never holds the program up.
    std::optional<std::string> awaitLine(std::string_view text, std::chrono::milliseconds bound);

    // Ends it at once, as a crash would.
    void kill();
    // Stops it where it is, as a network that holds every packet does, and lets it go on.
    void pause();
    void resume();

private:
    void signal(int number) const;
    void reap();

    pid_t pid_ = -1;
    int output_ = -1;
    std::thread drain_;
};

}  // namespace gridora::gateway::testing
