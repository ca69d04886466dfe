// The desktop program itself, run as a player runs it: its exit status, what it says on its
// terminal and the pictures of its screenshot runs.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/desktop/desktop_runner.h"
#include "engine2d/testing/TempFolder.h"
#include "tests/support/file_bytes.h"

extern char** environ;

namespace gridora::desktop {
namespace {

namespace fs = std::filesystem;
using filebytes::fileBytes;

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not end in time or was killed
    std::string out;
    std::string err;
};

// Changes to this test's environment for the program: a value sets, none removes.
using Environment = std::map<std::string, std::optional<std::string>>;

class DesktopProgram : public ::testing::Test {
protected:
    // A run that has not ended after this long hangs.
    static constexpr int kLongestRunMs = 60000;

    // The program with args, in a fresh writable folder of its own, in English unless the
    // environment or the arguments say otherwise.
    ProgramRun run(std::vector<std::string> args, const Environment& changes = {}) {
        const fs::path writable = folder_ / ("writable" + std::to_string(++runs_));
        fs::create_directories(writable);
        args.insert(args.begin(), {GRIDORA_DESKTOP_PROGRAM, "--writable", writable.string()});
        Environment environment{
            {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", "en_US.UTF-8"}};
        for (const auto& [name, value] : changes) {
            environment[name] = value;
        }
        return spawn(args, environment);
    }

    fs::path shots(const std::string& name) const { return folder_ / name; }

    static std::vector<std::string> picturesIn(const fs::path& folder) {
        std::vector<std::string> names;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    engine2d::testing::TempFolder temp_;
    const fs::path folder_ = temp_.path();

private:
    ProgramRun spawn(const std::vector<std::string>& args, const Environment& changes) const {
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (changes.count(entry.substr(0, entry.find('='))) == 0) {
                variables.push_back(entry);
            }
        }
        for (const auto& [name, value] : changes) {
            if (value) {
                variables.push_back(name + "=" + *value);
            }
        }
        std::vector<char*> argv = pointersTo(args);
        std::vector<char*> envp = pointersTo(variables);

        const fs::path out = folder_ / "stdout";
        const fs::path err = folder_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProgramRun result;
        if (error != 0) {
            result.err = std::strerror(error);
            return result;
        }
        result.status = waitFor(pid);
        result.out = fileBytes(out);
        result.err = fileBytes(err);
        return result;
    }

    // The strings as the C array that exec reads, ended by a null pointer.
    static std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        pointers.reserve(texts.size() + 1);
        for (const std::string& text : texts) {
            pointers.push_back(const_cast<char*>(text.c_str()));
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    // The exit status; a program still running after kLongestRunMs is killed (-1).
    static int waitFor(pid_t pid) {
        const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        pollfd ended{handle, POLLIN, 0};
        if (handle >= 0 && poll(&ended, 1, kLongestRunMs) == 0) {
            kill(pid, SIGKILL);
        }
        if (handle >= 0) {
            close(handle);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int runs_ = 0;
};

// An option that cannot do what it says ends the program at once, with status 2 and a line
// that names it; nothing runs and no picture is written.
TEST_F(DesktopProgram, RefusesWhatItCannotDoAndSaysWhy) {
    const std::string dir = shots("refused").string();
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--assets", "/nonexistent"}, "/nonexistent has no game assets"},
        {{"--assets", folder_.string()}, folder_.string() + " has no game assets"},
        {{"--screenshot", dir, "--at", "5", "--seconds", "1"}, "--at 5: the run ends at 1 s"},
        {{"--screenshot", dir, "--quit-after", "2", "--at", "3"}, "--at 3: the run ends at 2 s"},
        {{"--screenshot", dir, "--seconds", "1e9", "--at", "3601"},
         "--at 3601: the run ends at 3600 s"},
        {{"--tap", "1:500,20"}, "--tap at 1 s: 500,20 is outside the 480 x 800 design area"},
        {{"--screenshot", dir, "--tap", "2:240,-0.5"},
         "--tap at 2 s: 240,-0.5 is outside the 480 x 800 design area"},
        // The folder written after the next option.
        {{"--screenshot", "--seconds", "1", dir}, "missing value after --screenshot"},
        {{"--seed", "--screenshot", dir}, "missing value after --seed"},
        {{"--seed", "-1"}, "bad value for --seed: -1"},
    };
    for (const auto& c : cases) {
        const ProgramRun ran = run(c.args);
        EXPECT_EQ(ran.status, 2) << c.said;
        EXPECT_NE(ran.err.find("gridora: " + c.said), std::string::npos)
            << c.said << ran.err.substr(0, 200);
        EXPECT_EQ(ran.err.find("unknown option"), std::string::npos) << ran.err;
        EXPECT_TRUE(picturesIn(dir).empty()) << c.said;
    }
}

TEST_F(DesktopProgram, AScreenshotRunEndsAtQuitAfterAndWithinAnHour) {
    const fs::path early = shots("early");
    const ProgramRun quit =
        run({"--screenshot", early.string(), "--seconds", "5", "--quit-after", "1.5"});
    EXPECT_EQ(quit.status, 0) << quit.err;
    EXPECT_EQ(picturesIn(early),
              (std::vector<std::string>{"shot-0001.00s.png", "shot-0001.50s.png"}));

    const fs::path hour = shots("hour");
    const ProgramRun capped =
        run({"--screenshot", hour.string(), "--seconds", "1e9", "--at", "3600"});
    EXPECT_EQ(capped.status, 0) << capped.err;
    EXPECT_NE(capped.err.find("gridora: a screenshot run lasts at most 3600 s"), std::string::npos)
        << capped.err;
    EXPECT_EQ(picturesIn(hour), std::vector<std::string>{"shot-3600.00s.png"});
}

// The same script with the same seed plays the same game against the computer, picture for
// picture: its choices come from the seeded generators, its thinking pauses from the run's clock.
TEST_F(DesktopProgram, TheSameSeedAndScriptGiveTheSamePictures) {
    std::vector<std::string> script{"--seed", "7", "--seconds", "17.5", "--tap", "6.7:160,556"};
    // Taps on the cells (the centre, the corners), each after the computer's answer.
    const char* taps[] = {"9.5:240,362", "11:86,207", "12.5:396,517", "14:86,517", "15.5:396,207"};
    for (const char* tap : taps) {
        script.insert(script.end(), {"--tap", tap});
    }
    std::string times = "9";
    for (int tenth = 93; tenth <= 175; tenth += 2) {
        times += "," + std::to_string(tenth / 10) + "." + std::to_string(tenth % 10);
    }
    script.insert(script.end(), {"--at", times});

    std::vector<std::string> pictures[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<std::string> args = script;
        const fs::path dir = shots("seeded" + std::to_string(i));
        args.insert(args.end(), {"--screenshot", dir.string()});
        const ProgramRun ran = run(args);
        ASSERT_EQ(ran.status, 0) << ran.err;
        for (const std::string& name : picturesIn(dir)) {
            pictures[i].push_back(fileBytes(dir / name));
        }
    }
    ASSERT_EQ(pictures[0].size(), 43U);
    for (std::size_t shot = 0; shot < pictures[0].size(); ++shot) {
        EXPECT_TRUE(pictures[0][shot] == pictures[1][shot]) << "picture " << shot;
    }
    EXPECT_NE(pictures[0].front(), pictures[0].back()) << "the game was played";
}

// The title's quit question in the text table of the language: Indonesian by the option and by
// the locale alike.
TEST_F(DesktopProgram, IndonesianByTheOptionAsByTheLocale) {
    const std::vector<std::string> quitQuestion{"--back", "7", "--seconds", "7.5", "--at", "7.5"};
    auto picture = [&](const std::string& name, std::vector<std::string> args,
                       const Environment& environment) {
        const fs::path dir = shots(name);
        args.insert(args.end(), quitQuestion.begin(), quitQuestion.end());
        args.insert(args.end(), {"--screenshot", dir.string()});
        const ProgramRun ran = run(args, environment);
        EXPECT_EQ(ran.status, 0) << ran.err;
        return fileBytes(dir / "shot-0007.50s.png");
    };
    const std::string byOption = picture("option", {"--language", "id"}, {});
    const std::string byLocale = picture("locale", {}, {{"LANG", "id_ID.UTF-8"}});
    const std::string english = picture("english", {"--language", "en"}, {});
    ASSERT_FALSE(byOption.empty());
    EXPECT_TRUE(byOption == byLocale);
    EXPECT_FALSE(byOption == english);
}

// Without a clipboard the screenshot run tells what share would have copied, and the game does
// not claim it was copied.
TEST_F(DesktopProgram, AScreenshotRunSaysWhatShareWouldCopy) {
    const ProgramRun ran =
        run({"--screenshot", shots("share").string(), "--tap", "7:175,32", "--seconds", "7.5"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_NE(ran.err.find("share would copy: Play Gridora with me"), std::string::npos) << ran.err;
}

// A window run on a machine without a sound card (and with a broken runtime folder): the
// terminal shows the game's own lines only, one of them about the sound.
TEST_F(DesktopProgram, SaysOnceThatSoundIsOffAndNothingOfTheLibraries) {
    const ProgramRun ran = run({"--quit-after", "0.5"}, {{"SDL_VIDEODRIVER", "dummy"},
                                                         {"SDL_AUDIODRIVER", std::nullopt},
                                                         {"XDG_RUNTIME_DIR", "/nonexistent"}});
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::istringstream lines(ran.err);
    int soundLines = 0;
    for (std::string line; std::getline(lines, line);) {
        const bool own = line.rfind("gridora: ", 0) == 0 || line.rfind("main: ", 0) == 0 ||
                         line == "sound is off: no audio device";
        EXPECT_TRUE(own) << line;
        soundLines += line.find("sound") != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(soundLines, 1) << ran.err;
}

// Without a display the game's own message is all it says: whatever the display servers'
// client libraries think of a broken runtime folder stays off the terminal.
TEST_F(DesktopProgram, WithoutADisplayItsOwnMessageIsAllItSays) {
    const ProgramRun ran = run({}, {{"SDL_VIDEODRIVER", std::nullopt},
                                    {"WAYLAND_DISPLAY", std::nullopt},
                                    {"DISPLAY", ":4095"},
                                    {"XDG_RUNTIME_DIR", "/nonexistent"}});
    EXPECT_EQ(ran.status, 1);
    std::string said = ran.err;
    if (said.rfind("main: ", 0) == 0) {
        said.erase(0, said.find('\n') + 1);  // the library's one line at its start
    }
    EXPECT_EQ(said, kNoDisplayMessage);
}

}  // namespace
}  // namespace gridora::desktop
