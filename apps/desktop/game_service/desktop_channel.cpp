#include "apps/desktop/game_service/desktop_channel.h"

#include <memory>

#include "apps/desktop/game_service/gateway_client.h"
#include "apps/desktop/game_service/profile.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/scene/Director.h"
#include "gridora/host/native_entry.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop {

namespace {

void onEngineThread(std::function<void()> work) {
    engine2d::Director::getInstance()->runOnMainThread(std::move(work));
}

}  // namespace

GameServiceChannel makeGameServiceChannel(const DesktopOptions& options,
                                          std::function<void(const std::string&)> show,
                                          GameServiceTraffic traffic) {
    const std::optional<HostPort> address = parseHostPort(options.serviceAddress);
    if (!address) {
        return {};
    }
    auto showLater = [show = std::move(show)](std::string text) {
        onEngineThread([show, text = std::move(text)] { show(text); });
    };
    if (options.serviceCa.empty()) {
        showLater(std::string(kNoServiceCa));
        return {};
    }
    // The profile lives beside the save file; the first sign-in may come before the
    // application manager has named the folder to the file helpers.
    ztutils::setWritablePath(engine2d::FileUtils::getInstance()->getWritablePath());

    game_service::GatewayClientSettings settings;
    settings.host = address->host;
    settings.port = address->port;
    settings.caFile = options.serviceCa;
    settings.playerName =
        options.playerName.empty() ? game_service::systemUserName() : options.playerName;
    settings.device = game_service::loadOrCreateDeviceIdentity;
    settings.inviteName = options.inviteName;
    settings.signInAtStart = true;
    game_service::GameServiceOutlets outlets;
    outlets.answer = [answered = std::move(traffic.answered)](std::string text) {
        if (answered) {
            onEngineThread([answered, text] { answered(text); });
        }
        host::nativeZtPlayGameMessageEnd(std::move(text));
    };
    outlets.show = std::move(showLater);
    auto client =
        std::make_shared<game_service::GatewayClient>(std::move(settings), std::move(outlets));
    return [client, sent = std::move(traffic.sent)](const std::string& command) {
        std::string answer = client->command(command);
        if (sent) {
            sent(command, answer);
        }
        return answer;
    };
}

}  // namespace gridora::desktop
