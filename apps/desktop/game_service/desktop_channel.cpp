#include "apps/desktop/game_service/desktop_channel.h"

#include <memory>

#include "apps/desktop/game_service/game_service.h"
#include "apps/desktop/game_service/profile.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/scene/Director.h"
#include "gridora/host/native_entry.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop {

GameServiceChannel makeGameServiceChannel(const DesktopOptions& options,
                                          std::function<void(const std::string&)> show) {
    const std::optional<game_service::RedisAddress> address =
        game_service::RedisAddress::parse(options.redisAddress);
    if (!address) {
        return {};
    }
    // The profile id lives beside the save file; the first sign-in may come before the
    // application manager has named the folder to the file helpers.
    ztutils::setWritablePath(engine2d::FileUtils::getInstance()->getWritablePath());

    game_service::GameServiceSettings settings;
    settings.address = *address;
    settings.playerName =
        options.playerName.empty() ? game_service::systemUserName() : options.playerName;
    settings.profileId = game_service::loadOrCreateProfileId;
    settings.inviteName = options.inviteName;
    settings.signInAtStart = true;
    game_service::GameServiceOutlets outlets;
    outlets.answer = [](std::string text) { host::nativeZtPlayGameMessageEnd(std::move(text)); };
    outlets.show = [show = std::move(show)](std::string text) {
        engine2d::Director::getInstance()->runOnMainThread(
            [show, text = std::move(text)] { show(text); });
    };
    auto service =
        std::make_shared<game_service::GameService>(std::move(settings), std::move(outlets));
    return [service](const std::string& command) { return service->command(command); };
}

}  // namespace gridora::desktop
