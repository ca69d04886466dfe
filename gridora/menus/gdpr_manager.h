#pragma once

#include <string>
#include <string_view>

#include "engine2d/base/Ref.h"

namespace gridora {

// The GDPR consent state and the player's stored answer, as far as the title's options use them:
// whether the privacy button shows, withdrawing consent and the privacy-information page. The
// consent question at start-up builds on it.
class GdprManager : public engine2d::Ref {
public:
    static constexpr const char* kCheckOnKey = "GDPR_CHECK_ON";
    static constexpr const char* kAgreeKey = "GDPR_AGREE";
    // Where the privacy-information page lives on its server.
    static constexpr std::string_view kPrivacyPagePath = "/GdprServer/aosdesc.html";
    static constexpr std::string_view kDefaultPrivacyServer = "https://gdpr.zentorgames.com";

    // The manager, made on first use; its in-force flag starts as the stored agreement.
    static GdprManager* getInstance();
    static void purgeGdprManager();

    bool getGdprCheckOn() const;
    void setGdprCheckOn(bool on);
    bool getGdprAgree() const;
    void setGdprAgree(bool agreed);

    // GDPR applies to this player and was agreed (or is being asked): the options panel shows
    // its privacy button.
    bool isGdprOn() const { return gdprOn_; }
    // Consent withdrawn: asked again at the next start.
    void setDisAgree();
    // Opens the privacy-information page in the browser.
    void goDetailView() const;

    // The privacy-information server, a setting that starts at kDefaultPrivacyServer.
    static void setPrivacyServer(std::string address);
    static std::string privacyPageAddress();

private:
    GdprManager();

    bool gdprOn_ = false;
};

}  // namespace gridora
