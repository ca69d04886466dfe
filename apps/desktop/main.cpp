// gridora: the desktop game.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/desktop/desktop_options.h"
#include "apps/desktop/desktop_runner.h"

int main(int argc, char** argv) {
    using namespace gridora::desktop;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    DesktopOptions options;
    if (const std::string problem = parseOptions(args, options); !problem.empty()) {
        std::fprintf(stderr, "gridora: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    return runDesktop(options);
}
