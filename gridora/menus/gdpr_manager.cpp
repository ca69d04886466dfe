/*
 * Works out whether the player must be asked for GDPR consent and keeps the answer in UserDefault.
 * The constructor takes the country from the host once and caches its conclusions in member flags;
 * checkGdprOn() then turns these and the stored check flag into a decision. setAgree(),
 * setDisAgree() and setNoEu() each write the agreement and the check flag together and bring
 * gdprOn_ into line, which the single setters do not.
 */
#include "gridora/menus/gdpr_manager.h"

#include <array>
#include <utility>

#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/UserDefault.h"
#include "gridora/host/host_calls.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

// The member states of the EU and of the EEA, and the United Kingdom.
constexpr std::array<std::string_view, 31> kEuCountries{
    "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GB", "GR", "HR", "HU", "IE",
    "IT", "LT", "LU", "LV", "MT", "NL", "PL", "PT", "RO", "SE", "SI", "SK", "IS", "LI", "NO"};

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
        slot = engine2d::adoptRef(new GdprManager());
    }
    return slot.get();
}

void GdprManager::purgeGdprManager() {
    sharedSlot().reset();
}

// The country is stored before isEuCountry() runs, because that method reads it back from the
// store. euCountry_ and countryMissing_ are set here alone, so a later setCountry() changes
// neither.
GdprManager::GdprManager() {
    const std::string country = gdpr_getCountry();
    setCountry(country);
    gdprOn_ = getGdprAgree();
    euCountry_ = isEuCountry();
    countryMissing_ = country.empty() || iequals(country, "null");
}

std::string GdprManager::getCountry() const {
    return settings().getStringForKey(kCountryKey, "");
}

void GdprManager::setCountry(const std::string& country) {
    settings().setStringForKey(kCountryKey, country);
}

bool GdprManager::isEuCountry() const {
    const std::string country = getCountry();
    if (country.size() < 2) {
        return false;
    }
    // The length check above rules out codes too short to match. A stored "null" is compared as
    // "nu" and matches nothing.
    const std::string_view code = std::string_view(country).substr(0, 2);
    for (std::string_view eu : kEuCountries) {
        if (iequals(code, eu)) {
            return true;
        }
    }
    return false;
}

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

bool GdprManager::checkGdprOn() {
    // After setAgree() or setNoEu() this flag is stored as false, so later launches stop here and
    // consentNeeded_ keeps its initial false.
    if (!getGdprCheckOn()) {
        return false;
    }
    if (countryMissing_) {
        // No SIM or a locale not ready yet: whether GDPR applies is unknown, so this launch
        // asks nothing and the question stays open for the next one.
        consentNeeded_ = false;
        return false;
    }
    if (euCountry_) {
        gdprOn_ = true;
        consentNeeded_ = true;
        return true;
    }
    // Reached only with a known country outside the list, so the answer can be stored for good.
    // With an unknown country it would wrongly settle the question.
    setNoEu();
    return false;
}

void GdprManager::setAgree() {
    setGdprAgree(true);
    setGdprCheckOn(false);
    gdprOn_ = true;
}

void GdprManager::setDisAgree() {
    setGdprAgree(false);
    setGdprCheckOn(true);
    gdprOn_ = false;
}

void GdprManager::setNoEu() {
    setGdprAgree(false);
    setGdprCheckOn(false);
    gdprOn_ = false;
}

void GdprManager::goDetailView() const {
    gdpr_openUrl(privacyPageAddress());
}

bool GdprManager::iequals(std::string_view a, std::string_view b) {
    return ztutils::iequals(a, b);
}

void GdprManager::setPrivacyServer(std::string address) {
    privacyServer() = std::move(address);
}

std::string GdprManager::privacyPageAddress() {
    // The two parts are joined as they are: the path brings the slash, so the server address
    // should end without one.
    return privacyServer() + std::string(kPrivacyPagePath);
}

}  // namespace gridora
