// The title's checks of each visit: the update offers of the server's versions, then the
// invitation or the server's notice, a text or a picture.
#include <string>
#include <string_view>
#include <utility>

#include "engine2d/base/Color.h"
#include "engine2d/platform/NotificationCenter.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/title_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

constexpr float kButtonY = 65;
// The store the update offers open.
constexpr int32_t kUpdateStore = 4;
// The picture notice: its popup, and the margins of its picture's rectangle (the panel's
// border on every side, and the button row below).
constexpr float kPictureNoticeWidth = 460;
constexpr float kPictureNoticeHeight = 700;
constexpr float kPictureBorder = 21;
constexpr float kPictureButtonRow = 89;
// The longest texts the popups show, in bytes; longer ones are cut at a character's start.
constexpr std::size_t kMaxOfferBytes = 255;
constexpr std::size_t kMaxNoticeBytes = 1023;

VarList& vars() {
    return *VarList::getInstance();
}

// Server texts are cut to what a popup can hold, at the start of a character.
std::string cutAtCharacter(std::string text, std::size_t maxBytes) {
    if (text.size() > maxBytes) {
        std::size_t end = maxBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0U) == 0x80U) {
            --end;
        }
        text.resize(end);
    }
    return text;
}

// A notice's button: without a link it only closes the notice.
PopCallback noticeAnswer(TitleScene* title) {
    // Only web pages are opened from a notice: its link comes from the server.
    return ztutils::hasWebScheme(vars().getSVR_VAR_Notify_Link())
               ? PopCallback(title, &TitleScene::notifyClicked)
               : PopCallback();
}

}  // namespace

void TitleScene::checkVarVersion() {
    VarList& list = vars();
    if (list.versionChecked) {
        checkGoogleInvite();
        return;
    }
    if (app().isDoorPending()) {
        waitForDoor();
        m_invitedWhileWaiting = checkGoogleInvite() || m_invitedWhileWaiting;
        return;
    }
    stopWaitingForDoor();
    list.versionChecked = true;
    list.checkVarList();
    if (!list.versionOk) {
        showUpdateOffer(
            cutAtCharacter(app().getstringDataStr("versionerror_update"), kMaxOfferBytes),
            &TitleScene::versionErrorOk, &TitleScene::versionErrorCancel);
        return;
    }
    if (!list.updateAvailable) {
        optionUpdateCancel();
        return;
    }
    std::string offer = list.getSVR_VAR_Option_Update_VALUE();
    if (offer.empty()) {
        offer = app().getstringDataStr("optionupdatecheck");
    }
    showUpdateOffer(cutAtCharacter(offer, kMaxOfferBytes), &TitleScene::optionUpdateOk,
                    &TitleScene::optionUpdateCancel);
}

void TitleScene::optionUpdateCancel() {
    const bool invited = checkGoogleInvite() || std::exchange(m_invitedWhileWaiting, false);
    if (!invited) {
        if (vars().noticeTextOn) {
            showTextNotice();
        } else if (vars().noticeImageOn) {
            showPictureNotice();
        }
    }
    app().invitedAtLogin = false;
}

void TitleScene::optionUpdateOk() {
    goUpdate(kUpdateStore, vars().getSVR_VAR_Option_Update_AID());
}

void TitleScene::versionErrorOk() {
    goUpdate(kUpdateStore, vars().getSVR_VAR_AID());
}

void TitleScene::versionErrorCancel() {
    engine2d::Director::getInstance()->end();
}

void TitleScene::notifyClicked() {
    const std::string link = vars().getSVR_VAR_Notify_Link();
    if (ztutils::hasWebScheme(link)) {
        openUrl(link);
    }
}

void TitleScene::showUpdateOffer(const std::string& text, void (TitleScene::*yes)(),
                                 void (TitleScene::*no)()) {
    addLayer(kit::yesNoPopup(text, PopCallback(this, yes), PopCallback(this, no)), true, 0);
    app().playSoundEffect("POP_WARN");
}

void TitleScene::showTextNotice() {
    addLayer(kit::noticePopup(cutAtCharacter(vars().getSVR_VAR_Notify_TxtValue(), kMaxNoticeBytes),
                              noticeAnswer(this)),
             true, 0);
    app().playSoundEffect("POP_WARN");
}

void TitleScene::showPictureNotice() {
    PopLayer* popup = PopLayer::create();
    popup->setPopSize(kPictureNoticeWidth, kPictureNoticeHeight);
    popup->hide_Back_Btn();
    popup->setMessage("");
    const float frameWidth = kPictureNoticeWidth - 2 * kPictureBorder;
    const float frameHeight = kPictureNoticeHeight - 2 * kPictureBorder - kPictureButtonRow;
    engine2d::LayerColor* frame = engine2d::LayerColor::create(
        engine2d::Color4B(255, 255, 255, 255), frameWidth, frameHeight);
    frame->setIgnoreAnchorPointForPosition(false);
    frame->setAnchorPoint(engine2d::Vec2(0.5F, 0.5F));
    // Found by this name in tests and screenshots; the picture fills it.
    frame->setName("notice_picture");
    popup->setBackground(frame, 0.5F,
                         1 - 0.5F * frameHeight / (kPictureNoticeHeight - 2 * kPictureBorder));
    popup->addOkBtn("common/button_done.png", kPictureNoticeWidth / 2, kButtonY, noticeAnswer(this))
        ->setName("common/button_done.png");
    const std::string address = vars().getSVR_VAR_Notify_ImgValue();
    ImageDownloader::SendHttpRequest(address, frame, safeDownloadName(address));
    addLayer(popup, true, 0);
    app().playSoundEffect("POP_WARN");
}

void TitleScene::waitForDoor() {
    if (m_waitingForDoor) {
        return;
    }
    m_waitingForDoor = true;
    engine2d::NotificationCenter::getInstance()->addObserver(
        this,
        [this](engine2d::Ref* /*object*/) {
            stopWaitingForDoor();
            if (!vars().versionChecked) {
                checkVarVersion();
            }
        },
        AppManager::kDoorAnsweredNotification);
}

void TitleScene::stopWaitingForDoor() {
    if (m_waitingForDoor) {
        m_waitingForDoor = false;
        engine2d::NotificationCenter::getInstance()->removeObserver(
            this, AppManager::kDoorAnsweredNotification);
    }
}

}  // namespace gridora
