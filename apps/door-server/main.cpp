// The development game-data server:
//
//   door-server --data FILE [--port 33364] [--bind 127.0.0.1] [--claims door-claims.sqlite]
//               [--content DIR] [--fault none|result|ifid|envelope|http500|oversize|silent]
//               [--key-file FILE]
//
// Prints "door-server listening on http://HOST:PORT" once it takes requests; ends on SIGINT or
// SIGTERM.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "apps/door-server/door_server.h"
#include "gridora/util/door_protocol.h"
#include "gridora/util/envelope.h"

namespace {

using gridora::doorserver::DoorServer;
using gridora::doorserver::Options;

struct Command {
    Options options;
    std::string host = "127.0.0.1";
    int port = gridora::door::kPort;
    std::string keyFile;
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "door-server: %s\n"
                 "usage: door-server --data FILE [--port N] [--bind HOST] [--claims FILE]\n"
                 "                   [--content DIR] [--fault KIND] [--key-file FILE]\n",
                 why);
    return 2;
}

// The envelope key from a file, so that it is never on a command line; a final line break is
// not part of it.
bool readKey(const std::string& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::string key{std::istreambuf_iterator<char>(in), {}};
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) {
        key.pop_back();
    }
    return gridora::setEnvelopeKey(key);
}

const char* parse(const std::vector<std::string>& args, Command& command) {
    command.options.claimsFile = "door-claims.sqlite";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i + 1 >= args.size()) {
            return "every option takes a value";
        }
        const std::string& value = args[++i];
        if (arg == "--data") {
            command.options.dataFile = value;
        } else if (arg == "--claims") {
            command.options.claimsFile = value;
        } else if (arg == "--content") {
            command.options.contentDir = value;
        } else if (arg == "--bind") {
            command.host = value;
        } else if (arg == "--key-file") {
            command.keyFile = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                return "--port takes a number from 0 to 65535";
            }
            command.port = static_cast<int>(port);
        } else if (arg == "--fault") {
            const auto fault = gridora::doorserver::parseFault(value);
            if (!fault) {
                return "--fault takes none, result, ifid, envelope, http500, oversize or silent";
            }
            command.options.fault = *fault;
        } else {
            return "unknown option";
        }
    }
    return command.options.dataFile.empty() ? "--data is needed" : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Command command;
    if (const char* why = parse(std::vector<std::string>(argv + 1, argv + argc), command)) {
        return usage(why);
    }
    if (!command.keyFile.empty() && !readKey(command.keyFile)) {
        return usage("the key file must hold exactly 16 bytes");
    }
    // The signals go to the waiting thread below, never to the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    DoorServer server(command.options);
    if (!server.error().empty()) {
        std::fprintf(stderr, "door-server: %s\n", server.error().c_str());
        return 1;
    }
    const int port = server.bind(command.host, command.port);
    if (port < 0) {
        std::fprintf(stderr, "door-server: cannot listen on %s:%d\n", command.host.c_str(),
                     command.port);
        return 1;
    }
    std::thread waiter([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    std::printf("door-server listening on http://%s:%d\n", command.host.c_str(), port);
    std::fflush(stdout);
    const bool served = server.listen();
    // Ended by a signal, the waiter has returned; otherwise the signal it waits for wakes it
    // (blocked in every thread, it stays pending until the waiter takes it).
    ::kill(::getpid(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}
