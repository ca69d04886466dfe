#pragma once

#include <cstdint>
#include <string>

#include "gridora/util/uvar_encrypt.h"

namespace gridora {

// The five texts and three counts that name a player and keep their online record.
struct PlayerIdentity {
    std::string realname;
    std::string name;
    std::string id;
    std::string parid;
    std::string country;
    int32_t win = 0;
    int32_t draw = 0;
    int32_t lose = 0;
};

// A player's identity and online record; the application manager keeps two for the whole run.
class PlayerDataInfo : public PlayerIdentity {
public:
    PlayerDataInfo() = default;
    virtual ~PlayerDataInfo() = default;

    // Copies the identity; nothing for nullptr.
    void setUserInfo(const PlayerDataInfo* other);

    UVarEncrypt store;
};

}  // namespace gridora
