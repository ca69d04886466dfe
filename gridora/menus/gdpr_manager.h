#pragma once

#include <string>
#include <string_view>

#include "engine2d/base/Ref.h"

namespace gridora {

// The GDPR consent state: the device country, whether it counts as European, the player's stored
// answer, and whether this launch must ask. Launch asks checkGdprOn() once; the consent scene
// and the title's options act on the answer.
class GdprManager : public engine2d::Ref {
public:
    static constexpr const char* kCountryKey = "GDPR_COUNTRY";
    static constexpr const char* kCheckOnKey = "GDPR_CHECK_ON";
    static constexpr const char* kAgreeKey = "GDPR_AGREE";
    // Where the privacy-information page lives on its server.
    static constexpr std::string_view kPrivacyPagePath = "/GdprServer/aosdesc.html";
    static constexpr std::string_view kDefaultPrivacyServer = "https://gdpr.zentorgames.com";

    // The manager, made on first use: it asks the host for the device country and stores it.
    static GdprManager* getInstance();
    static void purgeGdprManager();

    std::string getCountry() const;
    void setCountry(const std::string& country);
    // The stored country's first two characters name one of the 31 countries where GDPR applies.
    bool isEuCountry() const;
    bool getGdprCheckOn() const;
    void setGdprCheckOn(bool on);
    bool getGdprAgree() const;
    void setGdprAgree(bool agreed);

    // Decides whether this launch asks for consent; true when it must. A launch on which the
    // host reports no country asks nothing and stores nothing, so that the next launch with a
    // known country still asks.
    bool checkGdprOn();
    // Consent given: never asked again.
    void setAgree();
    // Consent withdrawn: asked again at the next start.
    void setDisAgree();
    // GDPR does not apply here: never asked.
    void setNoEu();
    // Opens the privacy-information page in the browser.
    void goDetailView() const;

    // GDPR applies to this player and was agreed (or is being asked): the options panel shows
    // its privacy button.
    bool isGdprOn() const { return gdprOn_; }
    // The consent scene must be shown.
    bool isConsentNeeded() const { return consentNeeded_; }
    // The host reported "null" or nothing as the country.
    bool isCountryMissing() const { return countryMissing_; }
    bool isEu() const { return euCountry_; }

    // Equal length and equal characters without regard to case.
    static bool iequals(std::string_view a, std::string_view b);

    // The privacy-information server, a setting that starts at kDefaultPrivacyServer.
    static void setPrivacyServer(std::string address);
    static std::string privacyPageAddress();

private:
    GdprManager();

    bool euCountry_ = false;
    bool countryMissing_ = false;
    bool gdprOn_ = false;
    bool consentNeeded_ = false;
};

}  // namespace gridora
