#include "apps/desktop/script_player.h"

#include <limits>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/scene/Director.h"
#include "gridora/app/game_application.h"
#include "gridora/host/native_entry.h"

namespace gridora::desktop {

namespace {

constexpr int kFinger = 0;

void tap(const engine2d::Vec2& point) {
    using Code = engine2d::EventTouch::EventCode;
    engine2d::EventDispatcher* events = engine2d::Director::getInstance()->getEventDispatcher();
    events->dispatchTouch(Code::BEGAN, kFinger, point);
    events->dispatchTouch(Code::ENDED, kFinger, point);
}

}  // namespace

void enterBackground(GameApplication& app) {
    app.applicationDidEnterBackground();
}

void enterForeground(GameApplication& app) {
    app.applicationWillEnterForeground();
    host::nativeSetSoundResume();
}

float ScriptPlayer::nextTime() const {
    return next_ < script_.size() ? script_[next_].time : std::numeric_limits<float>::infinity();
}

void ScriptPlayer::playUntil(float t, GameApplication& app) {
    using Kind = ScriptedInput::Kind;
    for (; next_ < script_.size() && script_[next_].time <= t; ++next_) {
        const ScriptedInput& input = script_[next_];
        switch (input.kind) {
            case Kind::Tap:
                tap(input.point);
                break;
            case Kind::Back:
                engine2d::Director::getInstance()->handleKey(engine2d::KeyCode::BACK, true);
                engine2d::Director::getInstance()->handleKey(engine2d::KeyCode::BACK, false);
                break;
            case Kind::Background:
                enterBackground(app);
                break;
            case Kind::Foreground:
                enterForeground(app);
                break;
        }
    }
}

}  // namespace gridora::desktop
