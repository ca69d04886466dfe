#include "apps/door-server/door_server.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::doorserver {

namespace {

using door::kGameInfoId;
using door::kGiftId;
using door::kSuccess;
constexpr const char* kGiftAlreadyClaimed = "MD_2001";
constexpr const char* kNoSuchGift = "MD_2002";
constexpr const char* kUnknownRequest = "MD_9000";
constexpr const char* kFaultResult = "MD_9001";
constexpr const char* kFaultIfid = "MD_OTHER";

// Requests are a few hundred bytes; anything far larger is no client of ours.
constexpr std::size_t kMaxRequestSize = 64 * 1024;
// Past the most ciphertext a client opens (102,400 bytes), as base64.
constexpr std::size_t kOversizeBody = 140'000;

struct FaultName {
    std::string_view name;
    Fault fault;
};
constexpr std::array<FaultName, 7> kFaults{{{"none", Fault::None},
                                            {"result", Fault::Result},
                                            {"ifid", Fault::Ifid},
                                            {"envelope", Fault::Envelope},
                                            {"http500", Fault::Http500},
                                            {"oversize", Fault::Oversize},
                                            {"silent", Fault::Silent}}};

// The file's bytes; empty for anything but a readable regular file (a folder does not read).
std::string readWhole(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A member given as a path of this server ("/content/a.png") becomes an address the client
// reaches it at.
Json::Value addressesFor(const Json::Value& pictures, const std::string& host) {
    Json::Value out(Json::objectValue);
    if (!pictures.isObject()) {
        return out;
    }
    for (const std::string& language : pictures.getMemberNames()) {
        std::string address = json::stringMember(pictures, language.c_str());
        if (!address.empty() && address[0] == '/') {
            std::string full = "http://";
            full += host;
            full += address;
            address = std::move(full);
        }
        out[language] = address;
    }
    return out;
}

std::string textOf(const Json::Value& value) {
    return value.isObject() ? json::styled(value) : std::string();
}

std::string contentType(const std::filesystem::path& path) {
    const std::string extension = ztutils::toLower(path.extension().string());
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".webp") {
        return "image/webp";
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".json") {
        return "application/json";
    }
    return extension == ".txt" ? "text/plain" : "application/octet-stream";
}

// A relative path of plain names only: no "..", nothing absolute, no backslash or NUL.
bool isPlainRelativePath(const std::string& relative) {
    if (relative.empty() || relative[0] == '/' ||
        relative.find_first_of(std::string_view("\\\0", 2)) != std::string::npos) {
        return false;
    }
    for (const std::string& part : ztutils::split(relative, "/")) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Fault> parseFault(std::string_view name) {
    for (const FaultName& entry : kFaults) {
        if (ztutils::iequals(entry.name, name)) {
            return entry.fault;
        }
    }
    return std::nullopt;
}

DoorServer::DoorServer(Options options) : options_(std::move(options)) {
    if (loadData() && openClaims()) {
        routes();
    }
}

DoorServer::~DoorServer() {
    stop();
    sqlite3_finalize(selectClaim_);
    sqlite3_finalize(insertClaim_);
    sqlite3_close(db_);
}

bool DoorServer::loadData() {
    const std::string text = readWhole(options_.dataFile);
    if (text.empty() || !json::parse(text, data_) || !data_.isObject()) {
        error_ = "cannot read the data file " + options_.dataFile;
        return false;
    }
    return true;
}

bool DoorServer::openClaims() {
    if (sqlite3_open(options_.claimsFile.c_str(), &db_) != SQLITE_OK) {
        error_ = "cannot open the claims file " + options_.claimsFile;
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    const char* schema =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS claims (player TEXT NOT NULL, gift_idx INTEGER NOT NULL,"
        " claimed_at INTEGER NOT NULL, PRIMARY KEY (player, gift_idx));";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "SELECT 1 FROM claims WHERE player = ?1 AND gift_idx = ?2", -1,
                           &selectClaim_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "INSERT OR IGNORE INTO claims (player, gift_idx, claimed_at)"
                           " VALUES (?1, ?2, ?3)",
                           -1, &insertClaim_, nullptr) != SQLITE_OK) {
        error_ = "cannot use the claims file " + options_.claimsFile + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void DoorServer::routes() {
    http_.set_payload_max_length(kMaxRequestSize);
    // Answers go out at once, not held back for an acknowledgement of the last.
    http_.set_tcp_nodelay(true);
    http_.Post(std::string(kEndpoint),
               [this](const httplib::Request& request, httplib::Response& response) {
                   serveDoor(request, response);
               });
    if (!options_.contentDir.empty()) {
        http_.Get(std::string(kContentPrefix) + "(.+)",
                  [this](const httplib::Request& request, httplib::Response& response) {
                      serveContent(request, response);
                  });
    }
}

int DoorServer::bind(const std::string& host, int port) {
    if (!error_.empty()) {
        return -1;
    }
    if (port == 0) {
        return http_.bind_to_any_port(host);
    }
    return http_.bind_to_port(host, port) ? port : -1;
}

bool DoorServer::listen() {
    return error_.empty() && http_.listen_after_bind();
}

void DoorServer::stop() {
    {
        std::lock_guard lock(silentMutex_);
        stopping_ = true;
    }
    silentRelease_.notify_all();
    http_.stop();
}

void DoorServer::serveDoor(const httplib::Request& request, httplib::Response& response) {
    if (options_.fault == Fault::Silent) {
        std::unique_lock lock(silentMutex_);
        silentRelease_.wait(lock, [this] { return stopping_; });
        response.status = 503;
        return;
    }
    const std::string host = request.get_header_value("Host");
    Json::Value opened;
    if (!json::parse(decriptJsonData(request.body), opened) || !opened.isObject()) {
        opened = Json::Value(Json::objectValue);
    }
    Json::Value answer;
    if (ztutils::iequals(json::stringMember(opened, "ifid"), kGameInfoId)) {
        ++gameInformationRequests_;
        answer = gameInformation(opened, host);
    } else if (ztutils::iequals(json::stringMember(opened, "ifid"), kGiftId)) {
        ++giftRequests_;
        answer = giftClaim(opened);
    } else {
        answer["ifid"] = json::stringMember(opened, "ifid");
        answer["result"] = kUnknownRequest;
    }
    if (options_.fault == Fault::Result) {
        answer["result"] = kFaultResult;
    } else if (options_.fault == Fault::Ifid) {
        answer["ifid"] = kFaultIfid;
    }
    std::string body = makeJsonData(answer);
    if (options_.fault == Fault::Envelope) {
        // The first block no longer decrypts to the text's start.
        body.replace(0, std::min<std::size_t>(8, body.size()), "AAAAAAAA");
    } else if (options_.fault == Fault::Oversize) {
        body.assign(kOversizeBody, 'A');
    } else if (options_.fault == Fault::Http500) {
        response.status = 500;
    }
    response.set_content(body, "text/plain");
}

Json::Value DoorServer::gameInformation(const Json::Value& request, const std::string& host) {
    Json::Value answer;
    answer["ifid"] = kGameInfoId;
    answer["result"] = kSuccess;
    answer["noti_txt"] = textOf(data_["notice"]);
    answer["noti_url"] = textOf(addressesFor(data_["notice_picture"], host));
    answer["game_var"] = textOf(data_["game_var"]);
    answer["game_up"] = textOf(data_["game_up"]);
    const Json::Value& gift = data_["gift"];
    const int64_t index = json::int64Member(gift, "idx");
    const std::string player = json::stringMember(request, "player");
    if (index != 0 && !player.empty() && !hasClaimed(player, index)) {
        Json::Value contents;
        contents["win"] = Json::Int64(json::int64Member(gift, "win"));
        contents["draw"] = Json::Int64(json::int64Member(gift, "draw"));
        contents["lose"] = Json::Int64(json::int64Member(gift, "lose"));
        contents["reset"] = json::stringMember(gift, "reset", "N");
        answer["gift_idx"] = Json::Int64(index);
        answer["gift_desc"] = json::styled(contents);
    } else {
        answer["gift_idx"] = 0;
        answer["gift_desc"] = "";
    }
    // A fixed time from the data file as it is written there, for tests and demonstrations;
    // else the clock's.
    answer["curtime"] =
        data_.isMember("curtime") ? data_["curtime"] : Json::Value(Json::Int64(std::time(nullptr)));
    return answer;
}

Json::Value DoorServer::giftClaim(const Json::Value& request) {
    Json::Value answer;
    answer["ifid"] = kGiftId;
    const int64_t index = json::int64Member(request, "gift_idx");
    answer["gift_idx"] = Json::Int64(index);
    const std::string player = json::stringMember(request, "player");
    if (index == 0 || player.empty() || index != json::int64Member(data_["gift"], "idx")) {
        answer["result"] = kNoSuchGift;
    } else if (options_.fault != Fault::None) {
        // A server answering wrongly on purpose keeps the gift for a later, sound answer.
        answer["result"] = kSuccess;
    } else {
        answer["result"] = claim(player, index) ? kSuccess : kGiftAlreadyClaimed;
    }
    return answer;
}

bool DoorServer::hasClaimed(const std::string& player, int64_t gift) {
    std::lock_guard lock(dbMutex_);
    sqlite3_reset(selectClaim_);
    sqlite3_bind_text(selectClaim_, 1, player.data(), static_cast<int>(player.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(selectClaim_, 2, gift);
    return sqlite3_step(selectClaim_) == SQLITE_ROW;
}

bool DoorServer::claim(const std::string& player, int64_t gift) {
    std::lock_guard lock(dbMutex_);
    sqlite3_reset(insertClaim_);
    sqlite3_bind_text(insertClaim_, 1, player.data(), static_cast<int>(player.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(insertClaim_, 2, gift);
    sqlite3_bind_int64(insertClaim_, 3, static_cast<sqlite3_int64>(std::time(nullptr)));
    return sqlite3_step(insertClaim_) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

int DoorServer::claimCount() {
    std::lock_guard lock(dbMutex_);
    sqlite3_stmt* count = nullptr;
    int claims = -1;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM claims", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        claims = sqlite3_column_int(count, 0);
    }
    sqlite3_finalize(count);
    return claims;
}

std::string DoorServer::contentPath(const std::string& relative) const {
    if (!isPlainRelativePath(relative)) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(options_.contentDir, error);
    if (error) {
        return {};
    }
    const std::filesystem::path file = std::filesystem::weakly_canonical(root / relative, error);
    // Inside the folder also after links are followed.
    const bool inside =
        std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
    if (error || !inside || !std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    return file.string();
}

void DoorServer::serveContent(const httplib::Request& request, httplib::Response& response) {
    const std::string path = contentPath(request.matches[1]);
    if (path.empty()) {
        response.status = 404;
        return;
    }
    response.set_content(readWhole(path), contentType(path));
}

}  // namespace gridora::doorserver
