/*
 * Connects the menus with other layers: it hands the title scene's maker to AppManager and keeps
 * the promotion links in one static object.
 */
#include "gridora/menus/menu_links.h"

#include <utility>

#include "gridora/app/app_manager.h"
#include "gridora/menus/title_scene.h"

namespace gridora {

namespace {

PromotionLinks& links() {
    static PromotionLinks promotion;
    return promotion;
}

}  // namespace

void connectMenuScenes() {
    AppManager::setTitleSceneMaker(&TitleScene::scene);
}

void setPromotionLinks(PromotionLinks promotion) {
    links() = std::move(promotion);
}

engine2d::Scene* moreGamesSceneIfAllowed() {
    const PromotionLinks& promotion = links();
    // Calling an empty std::function throws, so both are tested first. isMoreViewOk() runs last,
    // so its lottery is not drawn when no scene could be made.
    if (!promotion.isMoreViewOk || !promotion.moreScene || !promotion.isMoreViewOk()) {
        return nullptr;
    }
    return promotion.moreScene();
}

}  // namespace gridora
