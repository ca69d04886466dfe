#pragma once

#include <array>
#include <cstdint>

#include "engine2d/base/Geometry.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Label;
class Node;
class Scene;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

// Before a five-in-a-row game against the computer: one of nine levels, opened one after the
// other as the player clears them, and the mark to play (O, moving second, doubles the points).
class StageScene : public ZtLayer {
public:
    static constexpr int kLevels = 9;

    // A new engine scene holding a new StageScene, registered as the main layer.
    static engine2d::Scene* scene();
    static StageScene* create();
    ~StageScene() override;
    StageScene(const StageScene&) = delete;
    StageScene& operator=(const StageScene&) = delete;

    // The highest cleared level of a save record as the stage takes it: -1 (none) to 8, so that
    // a damaged record or cloud copy can neither open levels that do not exist nor lock all.
    static int32_t clearedLevel(int32_t stored);

    bool onClick_Stage(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool onClick_Stone_X(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);
    bool onClick_Stone_O(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);
    bool onClick_Start(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool onClick_Menu(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);

    // Back to a new title.
    void OnClick_Quit_End();
    // The points and the X and O look for the chosen level and mark.
    void change_Data();

    // What tests read.
    int32_t getSelectedLevel() const { return m_selectedLevel; }
    bool isMarkO() const { return m_markO; }
    TouchSprite* getPanel(int level) const { return m_panels.at(static_cast<std::size_t>(level)); }
    engine2d::Sprite* getMarker() const { return m_marker; }

    void onEnter() override;

protected:
    StageScene();
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    void backKeyTimer(float dt);
    void buildLevels(int32_t cleared);
    void buildMarks();
    static engine2d::Vec2 panelPosition(int level);

    bool m_entered = false;
    int32_t m_selectedLevel = 0;
    bool m_markO = false;

    engine2d::Node* m_background = nullptr;
    std::array<TouchSprite*, kLevels> m_panels{};
    engine2d::Sprite* m_marker = nullptr;
    TouchSprite* m_xChosen = nullptr;
    TouchSprite* m_xNotChosen = nullptr;
    TouchSprite* m_oChosen = nullptr;
    TouchSprite* m_oNotChosen = nullptr;
    engine2d::Label* m_xPoints = nullptr;
    engine2d::Label* m_oPoints = nullptr;
};

}  // namespace gridora
