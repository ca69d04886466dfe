// The title's part of online play: the opponent's record opens the match, and the game
// service's room events and errors show as popups while the title is there.

#include <json/value.h>

#include <algorithm>

#include "gridora/app/app_manager.h"
#include "gridora/app/player_records.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/peer_protocol.h"
#include "gridora/play/play_scene.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

void TitleScene::onMessage(std::string text) {
    if (!app().titleActive) {
        return;
    }
    const std::optional<peer::Message> message = peer::parse(text);
    if (message && message->command == peer::Command::SendSaveData) {
        startMatch(message->body);
    }
}

void TitleScene::onSetData(std::string text) {
    if (!app().titleActive) {
        return;
    }
    Json::Value event;
    if (!json::parse(text, event)) {
        return;
    }
    const std::string name = json::stringMember(event, "setdatacom");
    if (ztutils::iequals(name, "disconroom")) {
        showInformation(app().getstringDataStr("roomdisconnected"));
    } else if (ztutils::iequals(name, "oppout")) {
        showInformation(app().getstringDataStr("oppout"));
    }
}

void TitleScene::onError(std::string text) {
    setTouchEnabled(true);
    showInformation("|[" + peer::shownText(text, peer::kMaxShownErrorChars) + "]");
}

void TitleScene::startMatch(const Json::Value& record) {
    // Only the answer to this title's own request: a record that arrives late, from a match
    // left before, opens nothing.
    if (!m_matchRequestOpen) {
        return;
    }
    const int version = json::intMember(record, "ver");
    if (version > PlayerRecords::kPeerProtocolVersion) {
        return;
    }
    AppManager& manager = app();
    if (version < PlayerRecords::kPeerProtocolVersion ||
        manager.myInfo.parid == manager.oppInfo.parid) {
        // Equal ids would make both devices open the match.
        refuseMatch();
        return;
    }
    const int32_t oppWin = json::intMember(record, "win");
    const int32_t oppLose = json::intMember(record, "lose");
    manager.oppInfo.win = oppWin;
    manager.oppInfo.lose = oppLose;
    manager.oppInfo.country = peer::flagCountry(json::stringMember(record, "country"));
    // The numbers this device sent, which the other device decides from.
    const PlayerRecords::SentRecord mine = manager.lastSentMyWinLose().value_or(
        PlayerRecords::SentRecord{manager.myInfo.win, manager.myInfo.lose});
    manager.playSettings.firstMove = movesFirst(mine.win, mine.lose, oppWin, oppLose,
                                                manager.myInfo.parid, manager.oppInfo.parid);
    unschedule(&TitleScene::changeTouchEnable);
    setTouchEnabled(false);
    PlayScene::m_game33Mode = m_state.onlineRule33 != 0 ? 1 : 0;
    PlayScene::m_gamemode = 2;
    matchRequestAnswered();
    fadeTo(PlayScene::scene());
    send("gamestart");
}

void TitleScene::refuseMatch() {
    matchRequestAnswered();
    send("leavematch");
    setTouchEnabled(true);
    showInformation(app().getstringDataStr("gameprotocolversionerror"));
}

void TitleScene::showInformation(const std::string& message) {
    PopLayer* popup = kit::noticePopup(message);
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, 0);
}

bool TitleScene::strCompareLeftBig(std::string_view a, std::string_view b) {
    const std::size_t shorter = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < shorter; ++i) {
        if (a[i] != b[i]) {
            return static_cast<signed char>(a[i]) > static_cast<signed char>(b[i]);
        }
    }
    return a.size() > b.size();
}

bool TitleScene::movesFirst(int32_t myWin, int32_t myLose, int32_t oppWin, int32_t oppLose,
                            std::string_view myId, std::string_view oppId) {
    if (myWin != oppWin) {
        return myWin < oppWin;
    }
    if (myLose != oppLose) {
        return myLose > oppLose;
    }
    return !strCompareLeftBig(myId, oppId);
}

}  // namespace gridora
