#include "gridora/app/player_data_info.h"

namespace gridora {

void PlayerDataInfo::setUserInfo(const PlayerDataInfo* other) {
    if (other != nullptr) {
        static_cast<PlayerIdentity&>(*this) = *other;
    }
}

}  // namespace gridora
