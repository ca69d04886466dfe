#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/server/var_list.h"
#include "gridora/service/host_answer_queue.h"
#include "gridora/testing/recording_host.h"
#include "gridora/util/json_text.h"

namespace gridora::testing {

// What an application manager meets on a device, made of real parts: a resource folder and a
// writable folder of their own (settings in SQLite, the save file, the picture list), the
// headless engine on a virtual clock, the null audio engine that counts plays and a test host
// that records commands. Managers are made with start() and ended with stop().
class AppWorld : public ::testing::Test {
protected:
    AppWorld() {
        std::string pattern = (std::filesystem::temp_directory_path() / "appworld.XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        resources = root / "res";
        writable = root / "data";
        std::filesystem::create_directories(resources);
        std::filesystem::create_directories(writable);
        resetEngineSingletons();
        engine2d::FileUtils::getInstance()->setDefaultResourceRootPath(resources.string() + "/");
        engine2d::FileUtils::getInstance()->setWritablePath(writable.string() + "/");
        auto nullAudio = std::make_unique<engine2d::NullAudioEngine>();
        audio = nullAudio.get();
        engine2d::AudioEngine::setInstance(std::move(nullAudio));
        host::installBackend(recorder);
        service::hostAnswerQueue().clear();
    }

    ~AppWorld() override {
        manager.reset();
        host::installBackend(nullptr);
        service::hostAnswerQueue().clear();
        resetEngineSingletons();
        engine2d::AudioEngine::end();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    static void resetEngineSingletons() {
        engine2d::UserDefault::destroyInstance();
        engine2d::FileUtils::destroyInstance();
        VarList::purgeSharedVarLIst();
    }

    // A launch: the device language, then a new manager.
    AppManager& start(const std::string& language = "en_US") {
        recorder->script(host::methods::kGetLanguage, language);
        VarList::purgeSharedVarLIst();
        manager = AppManager::create();
        return *manager;
    }
    // Process end and a new launch: the settings store is reopened from its file.
    AppManager& restart(const std::string& language = "en_US") {
        stop();
        return start(language);
    }
    void stop() {
        manager.reset();
        engine2d::UserDefault::destroyInstance();
    }

    void writeResource(const std::string& name, const std::string& text) const {
        writeFile(resources / name, text);
    }
    // A property list of one dictionary of strings.
    void writePlist(const std::string& name, const std::map<std::string, std::string>& entries) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [key, value] : entries) {
            xml.append("  <key>")
                .append(key)
                .append("</key><string>")
                .append(value)
                .append("</string>\n");
        }
        xml += "</dict>\n</plist>\n";
        writeResource(name, xml);
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The commands the library sent to the game service, parsed.
    std::vector<Json::Value> commands() const {
        std::vector<Json::Value> sent = recorder->gameServiceCommands();
        for (const Json::Value& command : sent) {
            EXPECT_TRUE(command.isObject()) << "every command is a JSON object";
        }
        return sent;
    }
    std::vector<std::string> commandNames() const {
        std::vector<std::string> names;
        for (const Json::Value& command : commands()) {
            names.push_back(json::stringMember(command, "command"));
        }
        return names;
    }

    std::filesystem::path root;
    std::filesystem::path resources;
    std::filesystem::path writable;
    engine2d::testing::Driver driver;
    engine2d::NullAudioEngine* audio = nullptr;
    std::shared_ptr<host::RecordingHost> recorder = std::make_shared<host::RecordingHost>();
    engine2d::RefPtr<AppManager> manager;
};

}  // namespace gridora::testing
