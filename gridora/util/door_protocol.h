#pragma once

#include <string_view>

// What the game and its game-data server say to each other: the endpoint, and the request names
// ("ifid") and success code ("result") of the enveloped JSON bodies.
namespace gridora::door {

inline constexpr int kPort = 33364;
inline constexpr std::string_view kPath = "/ZentorGameData/GameData.aspx";
inline constexpr const char* kGameInfoId = "MD_GAMEINFO";
inline constexpr const char* kGiftId = "MD_GIFT";
inline constexpr const char* kSuccess = "MD_0000";

}  // namespace gridora::door
