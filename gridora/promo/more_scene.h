#pragma once

#include <string>
#include <vector>

#include "gridora/promo/more_manager.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Node;
class Scene;
class Touch;
}  // namespace engine2d

namespace gridora {

// The maker's other games: up to twelve icons, each opening its store page, the maker's page in
// the store, and the start button (or the back key) on to the title.
class MoreScene : public ZtLayer {
public:
    static constexpr float kToTitleSeconds = 0.5F;
    // Three icons a row, four rows, each icon in a square of this side.
    static constexpr int kColumns = 3;
    static constexpr float kIconSide = 110;

    // A new engine scene holding a new MoreScene built from the more-games list, registered as
    // the main layer.
    static engine2d::Scene* scene();
    static MoreScene* create();
    ~MoreScene() override;
    MoreScene(const MoreScene&) = delete;
    MoreScene& operator=(const MoreScene&) = delete;

    // The icon's tag is its place in the list.
    bool onClick_Icon(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);
    bool onClick_More(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event, int tag,
                      bool inside);
    bool onClick_Start(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);

    const std::vector<MoreGame>& games() const { return m_games; }
    // Where icon i stands.
    static engine2d::Vec2 iconPosition(int index);

protected:
    MoreScene() = default;
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

private:
    TouchSprite* addButton(const std::string& file, float x, float y,
                           ClickHandler<MoreScene> handler);
    void toTitle();

    std::vector<MoreGame> m_games;
    bool m_leaving = false;
};

}  // namespace gridora
