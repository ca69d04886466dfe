#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Players' names and the service's random ids.
namespace gridora::gateway {

// The longest player name kept.
inline constexpr std::size_t kMaxNameBytes = 32;

// A fresh random token of 32 hexadecimal digits (session ids).
std::string randomToken();

// A name as the service shows and stores it: valid UTF-8 without control characters, at most
// kMaxNameBytes bytes, cut at a character boundary; "Player" when nothing is left.
std::string cleanPlayerName(std::string_view name);

}  // namespace gridora::gateway
