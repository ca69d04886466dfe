#include "gridora/play/game_data.h"

#include <array>

namespace gridora {

void PlayerGameInfo::reset() {
    static_cast<PlayerIdentity&>(*this) = PlayerIdentity{};
    stone = kStoneFirst;
    initGameTime();
}

void PlayerGameInfo::setUserInfo(const PlayerDataInfo* other) {
    if (other != nullptr) {
        static_cast<PlayerIdentity&>(*this) = *other;
    }
}

void PlayerGameInfo::initGameTime() {
    elapsed = 0.0F;
    clockRunning = false;
}

void PlayerGameInfo::resetGameTime(float newLimit) {
    elapsed = 0.0F;
    limit = newLimit;
    clockRunning = true;
}

bool PlayerGameInfo::checkGameTime(int32_t turn, float dt) {
    if (turn != stone || !clockRunning) {
        return true;
    }
    elapsed += dt;
    if (elapsed >= limit) {
        initGameTime();
        return false;
    }
    return true;
}

float PlayerGameInfo::getRemainTimePercent(int32_t turn) const {
    if (turn != stone || limit == 0.0F) {
        return 1.0F;
    }
    return (limit - elapsed) / limit;
}

GameData::GameData(PlayMode mode) : mode_(mode) {}

void GameData::setState(int32_t code) {
    state = code;
    stateChanged = true;
}

void GameData::initGamedata() {
    draw = false;
    playing = false;
    stopped = false;
    setState(kStateNew);
    moveCount = 0;
}

bool GameData::isMyturn() const {
    return mode_ == PlayMode::TwoPlayer || turn == my->stone;
}

bool GameData::gameStart() {
    playing = true;
    stopped = false;
    giveUp = myRetry = oppRetry = false;
    return !(mode_ == PlayMode::Single && turn == opp->stone);
}

bool GameData::gameEnd() {
    ended = true;
    won = mode_ == PlayMode::TwoPlayer ? turn == my->stone : isMyturn();
    playing = false;
    stopped = true;
    giveUp = myRetry = oppRetry = false;
    my->initGameTime();
    opp->initGameTime();
    return won;
}

bool GameData::changeTurn() {
    turn = turn == kStoneFirst ? kStoneSecond : kStoneFirst;
    const float limit = moveTime();
    my->resetGameTime(limit);
    opp->resetGameTime(limit);
    return true;
}

float P3_GameData::getSingleGameTime(int32_t points) {
    struct Step {
        int32_t upTo;
        float seconds;
    };
    static constexpr std::array<Step, 9> kSteps{{{2, 5.0F},
                                                 {4, 4.0F},
                                                 {7, 3.0F},
                                                 {11, 2.0F},
                                                 {16, 1.5F},
                                                 {22, 1.3F},
                                                 {30, 1.2F},
                                                 {50, 1.1F},
                                                 {500, 1.0F}}};
    for (const Step& step : kSteps) {
        if (points <= step.upTo) {
            return step.seconds;
        }
    }
    return 0.8F;
}

float P3_GameData::checkChangeGameTimeData(float newLimit) {
    limitChanged = false;
    if (lastLimit == 0.0F || lastLimit == newLimit) {
        lastLimit = newLimit;
        return 0.0F;
    }
    limitChanged = true;
    const float change = lastLimit - newLimit;
    lastLimit = newLimit;
    return change;
}

float P3_GameData::moveTime() const {
    return mode() == PlayMode::Single ? getSingleGameTime(points) : kTicTacToeTwoPlayerMoveTime;
}

}  // namespace gridora
