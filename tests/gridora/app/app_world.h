#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/json_text.h"

namespace gridora::testing {

// What an application manager meets on a device, made of real parts (see TestWorld): a resource
// folder and a writable folder of their own, the headless engine on a virtual clock, the null
// audio engine that counts plays and a test host that records commands. Managers are made with
// start() and ended with stop().
class AppWorld : public ::testing::Test {
protected:
    // A launch: the device language, then a new manager.
    AppManager& start(const std::string& language = "en_US") {
        recorder->script(host::methods::kGetLanguage, language);
        return world.startManager();
    }
    // Process end and a new launch: the settings store is reopened from its file.
    AppManager& restart(const std::string& language = "en_US") {
        stop();
        return start(language);
    }
    void stop() { world.stopManager(); }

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

    TestWorld world;
    const std::filesystem::path& root = world.root();
    const std::filesystem::path& resources = world.resources();
    const std::filesystem::path& writable = world.writable();
    engine2d::testing::Driver& driver = world.driver();
    engine2d::NullAudioEngine* audio = &world.audio();
    host::RecordingHost* recorder = &world.host();
    engine2d::RefPtr<AppManager>& manager = world.manager();
};

}  // namespace gridora::testing
