#pragma once

#include <string>

#include "engine2d/base/Value.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Node;
class Scene;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

// The Korean terms: the terms of service and the notice on personal data, each in a scrolling
// panel with a check box. Ticking both stores the agreement and leads on to the GDPR question or
// the logo; the back key ends the application. An invitation that arrives meanwhile waits for
// the title.
class AgreeScene : public ZtLayer {
public:
    static constexpr const char* kTextsFile = "raw/agree_k.xml";
    // The texts' keys are kTextKey with a number: the terms are 0 to 93, the notice 100 to 141.
    static constexpr const char* kTextKey = "agree_cotent_%d";
    static constexpr int kServiceFirst = 0;
    static constexpr int kServiceLast = 93;
    static constexpr int kPrivacyFirst = 100;
    static constexpr int kPrivacyLast = 141;
    static constexpr float kAgreeDelay = 0.5F;

    // A new engine scene holding a new AgreeScene, registered as the main layer.
    static engine2d::Scene* scene();
    static AgreeScene* create();
    ~AgreeScene() override;
    AgreeScene(const AgreeScene&) = delete;
    AgreeScene& operator=(const AgreeScene&) = delete;

    // The terms' box and the notice's box.
    bool onClick_Agree(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool onClick_Agree2(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                        int tag, bool inside);
    // Half a second after both boxes were ticked: the agreement is stored and the scene goes.
    void agreeEndTime(float dt);

    // What tests read.
    bool isServiceAgreed() const { return m_serviceAgreed; }
    bool isPrivacyAgreed() const { return m_privacyAgreed; }
    engine2d::ScrollView* getServiceView() const { return m_serviceView; }
    engine2d::ScrollView* getPrivacyView() const { return m_privacyView; }
    TouchSprite* getServiceBox() const { return m_serviceBox; }

protected:
    AgreeScene();
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    // A panel centred at (x, y) whose scroll view holds the texts from `last` down to `first`,
    // so that `first` is at the top; its check box below it.
    engine2d::Node* addPanel(float x, float y, int first, int last);
    TouchSprite* addCheckBox(engine2d::Node* panel, ClickHandler<AgreeScene> handler,
                             engine2d::Sprite*& mark);
    std::string text(int number) const;
    // Flips a box; the timer starts the first time both are ticked.
    void toggle(bool& agreed, engine2d::Sprite* mark);

    engine2d::ValueMap m_texts;
    bool m_serviceAgreed = false;
    bool m_privacyAgreed = false;
    bool m_timerStarted = false;
    engine2d::ScrollView* m_serviceView = nullptr;
    engine2d::ScrollView* m_privacyView = nullptr;
    TouchSprite* m_serviceBox = nullptr;
    engine2d::Sprite* m_serviceMark = nullptr;
    engine2d::Sprite* m_privacyMark = nullptr;
};

}  // namespace gridora
