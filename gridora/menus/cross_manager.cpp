/*
 * Keeps the promotion state in the engine's UserDefault and wraps the host's analytics and store
 * calls. The getters read the store afresh and the setters write straight to it; the object itself
 * holds just the enabled flag and the two Korean flags, which its constructor works out. Creating
 * the object changes the store, so the moment of the first getInstance() call matters.
 */
#include "gridora/menus/cross_manager.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/UserDefault.h"
#include "gridora/host/host_calls.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

engine2d::RefPtr<CrossManager>& sharedSlot() {
    static engine2d::RefPtr<CrossManager> manager;
    return manager;
}

engine2d::UserDefault& settings() {
    return *engine2d::UserDefault::getInstance();
}

// Builds the store key of one entry: kUrlKey with index 3 gives CDN_CROSS_URL3. snprintf cuts a
// key off after 63 characters instead of overrunning the array.
std::string entryKey(const char* format, int index) {
    std::array<char, 64> key{};
    std::snprintf(key.data(), key.size(), format, index);
    return key.data();
}

}  // namespace

CrossManager* CrossManager::getInstance() {
    engine2d::RefPtr<CrossManager>& slot = sharedSlot();
    if (!slot) {
        slot = engine2d::adoptRef(new CrossManager());
    }
    return slot.get();
}

// The next getInstance() builds a new object, which counts one more launch and starts with
// enabled_ true again.
void CrossManager::purgeCrossManager() {
    sharedSlot().reset();
}

CrossManager::CrossManager() {
    settings().setIntegerForKey(kPlayCountKey, getCrossPlayCnt() + 1);
    const std::string country = cross_getCountry();
    const std::string language = cross_getLanguage();
    settings().setStringForKey(kCountryKey, country);
    settings().setStringForKey(kLanguageKey, language);
    koreanCountry_ = ztutils::iequals(country, "kr");
    koreanLanguage_ = ztutils::iequals(language, "ko");
}

bool CrossManager::getCrossOn() const {
    return settings().getBoolForKey(kOnKey, false);
}

void CrossManager::setCrossOn(bool on) {
    settings().setBoolForKey(kOnKey, on);
}

int CrossManager::getCrossCnt() const {
    return settings().getIntegerForKey(kCountKey, 0);
}

void CrossManager::setCrossCnt(int count) {
    settings().setIntegerForKey(kCountKey, count);
}

int CrossManager::getCrossIndex() const {
    return settings().getIntegerForKey(kIndexKey, 0);
}

void CrossManager::setCrossIndex(int index) {
    settings().setIntegerForKey(kIndexKey, index);
}

std::string CrossManager::getCrossUrl(int index) const {
    return settings().getStringForKey(entryKey(kUrlKey, index), kEmpty);
}

std::string CrossManager::getCrossPackage(int index) const {
    return settings().getStringForKey(entryKey(kPackageKey, index), kEmpty);
}

int CrossManager::getCrossPlayCnt() const {
    return settings().getIntegerForKey(kPlayCountKey, 0);
}

std::string CrossManager::getCrossCountry() const {
    return settings().getStringForKey(kCountryKey, "");
}

int CrossManager::queueCount() const {
    return std::clamp(getCrossCnt(), 0, kMaxEntries);
}

// An index equal to the count means that no entry is left: with a count of 3 the entries are 0 to
// 2, and a stored index of 7 reads as 3.
int CrossManager::queueIndex() const {
    return std::clamp(getCrossIndex(), 0, queueCount());
}

// Switching on again restores nothing: enabled_ turns true, but the stored flag, count and index
// keep their cleared values until they are set anew.
void CrossManager::setCrossCDNEnable(bool enable) {
    enabled_ = enable;
    if (!enable) {
        setCrossOn(false);
        setCrossCnt(0);
        setCrossIndex(0);
    }
}

void CrossManager::setNotiOnKoreanAppname(const std::string& name) {
    settings().setStringForKey(kKoreanAppNameKey, name);
}

std::string CrossManager::getNotiOnKoreanAppname() const {
    return settings().getStringForKey(kKoreanAppNameKey, "");
}

void CrossManager::cross_sendAnalytics(const std::string& name, const std::string& json) {
    // The gridora:: prefix picks the free host function; without it the name would find this
    // member and the call would recurse.
    gridora::cross_sendAnalytics(name, json);
}

void CrossManager::cross_goMarketApp(int kind, const std::string& package) {
    gridora::cross_goMarketApp(kind, package);
}

}  // namespace gridora
