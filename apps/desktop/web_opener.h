#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace gridora::desktop {

// Whether url is a web address the desktop may hand to its opener: an http or https scheme
// (any case), a host, and no spaces or control characters. Anything else (files, other
// schemes, text that an opener could read as an option) is refused.
bool isWebAddress(std::string_view url);

// Starts program with the single argument url, without a shell, its input from /dev/null. The
// child's process id, or 0 when url is not a web address or the program cannot be started.
pid_t startOpener(const std::string& program, const std::string& url);

// startOpener, and the child reaped when it exits.
bool openWebAddress(const std::string& program, const std::string& url);

}  // namespace gridora::desktop
