#pragma once

#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace gridora {

class PlaySceneCore;

// The overlay that covers a play scene while it is paused: sound on or off, menu, retry and
// continue. The scene is paused beneath it; the overlay and its questions run. What retry does
// is the owner's.
class PauseLayerBase : public ZtLayer {
public:
    PauseLayerBase(const PauseLayerBase&) = delete;
    PauseLayerBase& operator=(const PauseLayerBase&) = delete;

    void setOwner(PlaySceneCore* owner) { m_owner = owner; }
    PlaySceneCore* getOwner() const { return m_owner; }

    bool OnClick_Sound(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool OnClick_Menu(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);
    bool OnClick_Retry(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool OnClick_Continue(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                          int tag, bool inside);
    // Closes the overlay and resumes the game.
    virtual void OnClick_Hide_End();
    // Yes to the retry question.
    void gameRetry();
    // No to either question.
    void popCancel();

    void onEnter() override;

protected:
    PauseLayerBase() = default;
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    void showSoundButton();
    void askOwner(const char* textKey, void (PauseLayerBase::*yes)());
    void quitToMenu();
    // Takes the open question off at once, so that it is not there when the overlay comes back.
    void dropQuestion();

    TouchSprite* m_soundOn = nullptr;
    TouchSprite* m_soundOff = nullptr;
    TouchSprite* m_menu = nullptr;
    TouchSprite* m_retry = nullptr;
    TouchSprite* m_continue = nullptr;
    PlaySceneCore* m_owner = nullptr;
    // The open question, a child layer of the overlay; none when it has closed.
    ZtLayer* m_question = nullptr;
};

}  // namespace gridora
