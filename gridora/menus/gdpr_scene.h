#pragma once

#include "gridora/ui/popup_base.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class LayerColor;
class Scene;
}  // namespace engine2d

namespace gridora {

class GdprPopLayer;

// The GDPR question before the logo: the consent popup with its "learn more" link. Agreeing
// stores the answer and fades to the logo; closing the popup ends the application and changes
// nothing stored, so that the question returns. An invitation that arrives meanwhile waits for
// the title.
class GdprScene : public ZtLayer {
public:
    static constexpr float kToLogoSeconds = 0.1F;

    // A new engine scene holding a new GdprScene, registered as the main layer.
    static engine2d::Scene* scene();
    static GdprScene* create();
    ~GdprScene() override;
    GdprScene(const GdprScene&) = delete;
    GdprScene& operator=(const GdprScene&) = delete;

    void onClick_Agree_Start();
    void onClick_NoAgree_End();
    void onClick_Detail();
    // Every frame while the country is unknown: the question once it is known to be needed,
    // else the logo.
    void checkCountry(float dt);

    // The consent popup, once shown.
    GdprPopLayer* getConsentPopup() const { return m_popup; }

    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

protected:
    GdprScene() = default;
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    void showConsentPopup();

    engine2d::LayerColor* m_loading = nullptr;
    GdprPopLayer* m_popup = nullptr;
};

// The GDPR board as the consent scene and the title's options show it: its title picture
// (centred at x = titleX), its text picture and the "learn more" link; the answers are the
// caller's.
GdprPopLayer* gdprBoardPopup(const char* title, float titleX, const char* content,
                             PopCallback learnMore);

}  // namespace gridora
