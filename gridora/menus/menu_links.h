#pragma once

#include <functional>

namespace engine2d {
class Scene;
}  // namespace engine2d

namespace gridora {

// Lets the layers below the menus lead to the title (the end of a game, an invitation): run
// once before the first scene.
void connectMenuScenes();

// The promotion package sits above the menus (its more-games scene leads back to the title), so
// the menus reach it through what launch hands in here. Without it nothing is promoted: the
// more-games buttons open the maker's store page instead.
struct PromotionLinks {
    // The more-games scene may be shown now (the package's lottery and list).
    std::function<bool()> isMoreViewOk;
    // A new more-games scene.
    std::function<engine2d::Scene*()> moreScene;
};

void setPromotionLinks(PromotionLinks links);
// A new more-games scene when the package says one may be shown now, else null.
engine2d::Scene* moreGamesSceneIfAllowed();

}  // namespace gridora
