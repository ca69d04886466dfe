// The title's promotion popups: the queue the promotion package keeps, one popup at a time.

#include <json/value.h>

#include <algorithm>
#include <string>

#include "engine2d/scene/Sprite.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/title_scene.h"
#include "gridora/server/download_name.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/util/json_text.h"

namespace gridora {

namespace {

// 204 of 255 is 80 percent, so the title still shows faintly behind the picture.
constexpr std::uint8_t kPromotionDimming = 204;
constexpr float kPromotionMessageY = 0.3F;

// The promotion package's report of a popup shown or followed.
void reportPromotion(const char* name, const char* key, const std::string& package) {
    // Builds {"params": [{"key": key, "value": 1, "package": package}]}; appending to the missing
    // "params" member is what makes it an array.
    Json::Value param(Json::objectValue);
    param["key"] = key;
    param["value"] = 1;
    param["package"] = package;
    Json::Value report(Json::objectValue);
    report["params"].append(param);
    CrossManager::cross_sendAnalytics(name, json::styled(report));
}

}  // namespace

// Shows the next queued picture that can be shown and returns; the popup's answers call this again
// for the rest. With 3 entries, index 1 and no picture for entry 1, the first pass stores 2, and
// the second shows entry 2, stores 3 and switches the queue off.
void TitleScene::checkPopUpProcess() {
    CrossManager& cross = *CrossManager::getInstance();
    // One entry a pass, so the walk ends within the (clamped) count whatever the store holds.
    for (;;) {
        if (AppManager::sharedAppManager()->getPlayCnt() <= 1 || !cross.isQueueActive()) {
            cross.setCrossCDNEnable(false);
            showAd(0);
            return;
        }
        // Hidden before a popup is certain. If no remaining entry has a picture, the branch above
        // brings the ad back once the queue is inactive.
        hideAd();
        const int count = cross.queueCount();
        const int index = cross.queueIndex();
        if (index >= count) {
            cross.setCrossOn(false);
            continue;
        }
        const std::string address = cross.getCrossUrl(index);
        const std::string package = cross.getCrossPackage(index);
        // Stored before the popup is tried, so an entry without a picture is passed over instead
        // of being met again on the next pass.
        cross.setCrossIndex(index + 1);
        if (index + 1 >= count) {
            cross.setCrossOn(false);
        }
        // Only a popup that really opened is reported; a false result goes on to the next entry.
        if (showPromotionPopup(safeDownloadName(address), package)) {
            reportPromotion("show_noti_cross", "cross_show", package);
            sendTrackerInfo("TITLESCENE", "NOTI_CROSS", "SHOW", "REVIEW", 1);
            return;
        }
    }
}

// Returns false before creating a popup or touching m_crossPackage, so the caller can simply try
// another entry.
bool TitleScene::showPromotionPopup(const std::string& pictureFile, const std::string& package) {
    // A picture that is not there, does not decode or has no size counts as missing.
    engine2d::Sprite* picture =
        pictureFile.empty() ? nullptr
                            : ImageNotificationCenter::getSpriteFromWriteablePath(pictureFile);
    if (picture == nullptr) {
        return false;
    }
    const engine2d::Size size = picture->getContentSize();
    if (size.width <= 0 || size.height <= 0) {
        return false;
    }
    // The smaller ratio keeps the whole picture on the screen in its own proportions. With a 480
    // by 800 design, a 960 by 1000 picture gets min(0.5, 0.8) = 0.5 and appears as 480 by 500.
    const float scale =
        std::min(screen::kDesignWidth / size.width, screen::kDesignHeight / size.height);
    const float width = size.width * scale;
    const float height = size.height * scale;

    PopLayer* popup = PopLayer::create();
    popup->setOpacity(kPromotionDimming);
    popup->hide_Back_Btn();
    popup->setMessage("");
    popup->getPanel()->setAnchorPoint(engine2d::Vec2(0.5F, 0.5F));
    popup->getPanel()->setPosition(screen::kCentreX, screen::kCentreY);
    popup->hide_Back_Img();
    popup->setMessagePositionY(kPromotionMessageY);
    popup->setPopSize(width, height);
    // The picture itself is the yes button, centred in a popup of the same size, so a touch on it
    // leads to cross_ok.
    TouchSprite* yes = popup->addYesBtn(ImageDownloader::downloadedFilePath(pictureFile).c_str(),
                                        width / 2, height / 2, this, &TitleScene::cross_ok);
    yes->setName(pictureFile);
    yes->setScale(scale);
    TouchSprite* no =
        popup->addNoBtn("common/cross_close.png", width, height, this, &TitleScene::cross_close);
    no->setName("common/cross_close.png");
    // Anchored by its top right corner at (width, height), the close button lies inside the
    // picture's corner and stays on the screen even when the picture fills it.
    no->setAnchorPoint(engine2d::Vec2(1, 1));
    addLayer(popup, true, 0);
    m_crossPackage = package;
    return true;
}

void TitleScene::cross_ok() {
    // The entry just shown; the stored index has moved on already.
    goMarketApp(host::kStoreKind, m_crossPackage);
    reportPromotion("click_noti_cross", "cross_click", m_crossPackage);
    sendTrackerInfo("TITLESCENE", "NOTI_CROSS", "SELECT", "REVIEW", 1);
    checkPopUpProcess();
}

// Closing sends no report; it only moves on to the next queued entry.
void TitleScene::cross_close() {
    checkPopUpProcess();
}

}  // namespace gridora
