#include "apps/desktop/web_opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "gridora/util/ztutils.h"

extern char** environ;

namespace gridora::desktop {

namespace {

std::string_view afterScheme(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (ztutils::istartsWith(url, scheme)) {
            return url.substr(scheme.size());
        }
    }
    return {};
}

bool isPrintableWithoutSpace(std::string_view text) {
    return std::ranges::all_of(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7f;
    });
}

}  // namespace

bool isWebAddress(std::string_view url) {
    const std::string_view rest = afterScheme(url);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && isPrintableWithoutSpace(url);
}

pid_t startOpener(const std::string& program, const std::string& url) {
    if (!isWebAddress(url)) {
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                            nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

bool openWebAddress(const std::string& program, const std::string& url) {
    const pid_t pid = startOpener(program, url);
    if (pid == 0) {
        return false;
    }
    // The opener usually hands the address to a browser and exits at once.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace gridora::desktop
