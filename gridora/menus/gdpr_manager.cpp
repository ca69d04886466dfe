#include "gridora/menus/gdpr_manager.h"

#include <utility>

#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/UserDefault.h"
#include "gridora/host/host_calls.h"

namespace gridora {

namespace {

engine2d::RefPtr<GdprManager>& sharedSlot() {
    static engine2d::RefPtr<GdprManager> manager;
    return manager;
}

std::string& privacyServer() {
    static std::string address(GdprManager::kDefaultPrivacyServer);
    return address;
}

engine2d::UserDefault& settings() {
    return *engine2d::UserDefault::getInstance();
}

}  // namespace

GdprManager* GdprManager::getInstance() {
    engine2d::RefPtr<GdprManager>& slot = sharedSlot();
    if (!slot) {
        auto* made = new GdprManager();
        slot = engine2d::RefPtr<GdprManager>(made);
        made->release();  // the slot holds the only reference now
    }
    return slot.get();
}

void GdprManager::purgeGdprManager() {
    sharedSlot().reset();
}

GdprManager::GdprManager() : gdprOn_(getGdprAgree()) {}

bool GdprManager::getGdprCheckOn() const {
    return settings().getBoolForKey(kCheckOnKey, true);
}

void GdprManager::setGdprCheckOn(bool on) {
    settings().setBoolForKey(kCheckOnKey, on);
}

bool GdprManager::getGdprAgree() const {
    return settings().getBoolForKey(kAgreeKey, false);
}

void GdprManager::setGdprAgree(bool agreed) {
    settings().setBoolForKey(kAgreeKey, agreed);
}

void GdprManager::setDisAgree() {
    setGdprAgree(false);
    setGdprCheckOn(true);
    gdprOn_ = false;
}

void GdprManager::goDetailView() const {
    gdpr_openUrl(privacyPageAddress());
}

void GdprManager::setPrivacyServer(std::string address) {
    privacyServer() = std::move(address);
}

std::string GdprManager::privacyPageAddress() {
    return privacyServer() + std::string(kPrivacyPagePath);
}

}  // namespace gridora
