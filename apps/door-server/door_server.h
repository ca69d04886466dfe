#pragma once

#include <httplib.h>
#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "gridora/util/door_protocol.h"

struct sqlite3;
struct sqlite3_stmt;

// The development game-data server: the door's endpoint with enveloped JSON, the game
// information from a data file, gift claims recorded in SQLite so that each player receives a
// gift once across restarts, and a folder of static files (notice pictures, the more-games list
// and its pictures) under /content/.
namespace gridora::doorserver {

inline constexpr std::string_view kEndpoint = door::kPath;
inline constexpr std::string_view kContentPrefix = "/content/";

// Answers that go wrong on purpose, for tests and for trying the game by hand.
enum class Fault {
    None,
    Result,    // "result" is not "MD_0000"
    Ifid,      // "ifid" names another request
    Envelope,  // the envelope does not open
    Http500,   // HTTP status 500
    Oversize,  // a body over the client's cap
    Silent,    // no answer at all (held until the server stops)
};
std::optional<Fault> parseFault(std::string_view name);

// Each member has an initialiser, so that designated initialisers may leave any out.
struct Options {
    std::string dataFile{};    // the JSON data file (see the README)
    std::string claimsFile{};  // the SQLite file of gift claims
    std::string contentDir{};  // served under /content/; nothing when empty
    Fault fault = Fault::None;
};

class DoorServer {
public:
    explicit DoorServer(Options options);
    ~DoorServer();
    DoorServer(const DoorServer&) = delete;
    DoorServer& operator=(const DoorServer&) = delete;

    // Empty when the data file was read and the claims file opened; otherwise why not.
    const std::string& error() const { return error_; }

    // Binds to host:port (0 takes any free port); the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when it could not.
    bool listen();
    void stop();
    bool isRunning() const { return http_.is_running(); }

    // How many gifts have been claimed in the claims file.
    int claimCount();
    // Requests received, by kind.
    int gameInformationRequests() const { return gameInformationRequests_; }
    int giftRequests() const { return giftRequests_; }

private:
    bool loadData();
    bool openClaims();
    void routes();
    void serveDoor(const httplib::Request& request, httplib::Response& response);
    void serveContent(const httplib::Request& request, httplib::Response& response);
    Json::Value gameInformation(const Json::Value& request, const std::string& host);
    Json::Value giftClaim(const Json::Value& request);
    bool hasClaimed(const std::string& player, int64_t gift);
    bool claim(const std::string& player, int64_t gift);
    std::string contentPath(const std::string& relative) const;

    Options options_;
    std::string error_;
    Json::Value data_;
    httplib::Server http_;

    std::mutex dbMutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* selectClaim_ = nullptr;
    sqlite3_stmt* insertClaim_ = nullptr;

    // A silent server holds its answers here until it stops.
    std::mutex silentMutex_;
    std::condition_variable silentRelease_;
    bool stopping_ = false;

    std::atomic<int> gameInformationRequests_{0};
    std::atomic<int> giftRequests_{0};
};

}  // namespace gridora::doorserver
