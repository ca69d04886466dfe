// A fresh installation's start: the Korean terms, the GDPR question on European devices, the
// logo, and the next starts, with the real settings store in the world's writable folder.

#include <string>
#include <vector>

#include "engine2d/scene/ScrollView.h"
#include "engine2d/scene/Transition.h"
#include "gridora/host/native_entry.h"
#include "tests/e2e/start_fixture.h"

namespace gridora::e2e {
namespace {

using host::methods::kGdprOpenUrl;

// Starts the game as a new installation on devices with scripted languages and countries, and
// checks which scenes the player passes on the way to the title. The language decides about the
// terms and the country about the GDPR question, independently, so a Korean-language device in
// Germany gets both. Each test calls setDevice() before launch(), because the launch reads those
// answers; relaunch() then shows what the settings kept. Getters such as agree() look at the
// running scene anew on each call, so a null result is how a test sees that a scene has gone.
class StartFlowTest : public StartFixture {};

// The terms' panels, each text a label, the first text on top and in view.
void expectTermsFromTheTop(engine2d::ScrollView* view, int first, int last) {
    ASSERT_NE(view, nullptr);
    const auto& labels = view->getInnerContainer()->getChildren();
    // The count has to hold before front() and back() are used, as both need a list that is not
    // empty. Texts 0 to 93 make 94 labels, and 100 to 141 make 42.
    ASSERT_EQ(labels.size(), static_cast<std::size_t>(last - first + 1));
    EXPECT_EQ(labels.front()->getName(), "text " + std::to_string(last)) << "made first, lowest";
    EXPECT_EQ(labels.front()->getPositionY(), 0);
    EXPECT_EQ(labels.back()->getName(), "text " + std::to_string(first));
    // The list is built from the bottom up with the last text at y 0, so the view must start at
    // its negative top offset for the first text to be seen.
    EXPECT_FLOAT_EQ(view->getContentOffset().y, view->getTopOffsetY()) << "the top is shown";
    EXPECT_LT(view->getTopOffsetY(), 0) << "the texts are taller than their window";
}

TEST_F(StartFlowTest, KoreanDeviceAgreesToBothTermsBeforeTheLogo) {
    setDevice("ko", "KR");
    ASSERT_TRUE(launch());
    ASSERT_NE(agree(), nullptr) << "terms first";
    EXPECT_EQ(app().getPlayCnt(), 1) << "the terms' launch counts";
    expectTermsFromTheTop(agree()->getServiceView(), 0, 93);
    expectTermsFromTheTop(agree()->getPrivacyView(), 100, 141);
    const auto* top = agree()->getServiceView()->getInnerContainer()->getChildren().back().get();
    EXPECT_FALSE(dynamic_cast<const engine2d::Label*>(top)->getString().empty());
    EXPECT_EQ(screenViews(), std::vector<std::string>{"AGREE"});

    tap(kServiceBox);
    EXPECT_TRUE(agree()->isServiceAgreed());
    EXPECT_TRUE(engine2d::testing::Driver::isVisibleOnScreen(
        agree()->getServiceBox()->getChildByName("agree/notice_check_01.png")));
    // A full second is twice the wait of half a second, so a timer started by one box alone would
    // show here.
    driver_->advance(1.0F);
    EXPECT_NE(agree(), nullptr) << "one box leads nowhere";
    tap(kPrivacyBox);
    // 0.45 s falls just short of the half second and 0.1 s more makes 0.55 s, so the checks stand
    // on either side of the moment the agreement is stored.
    driver_->advance(0.45F);
    EXPECT_NE(agree(), nullptr);
    EXPECT_FALSE(app().getAgree());
    driver_->advance(0.1F);
    EXPECT_TRUE(app().getAgree()) << "stored once the half second is over";
    EXPECT_NE(dynamic_cast<engine2d::TransitionFade*>(driver_->director().getRunningScene()),
              nullptr);
    EXPECT_EQ(CrossManager::getInstance()->getNotiOnKoreanAppname(),
              app().getstringDataStr("appname"));
    EXPECT_FALSE(app().getstringDataStr("appname").empty());
    driver_->advance(1.1F);
    EXPECT_NE(logo(), nullptr);

    // Agreed for good: the next start goes to the logo.
    ASSERT_TRUE(relaunch());
    EXPECT_EQ(agree(), nullptr);
    EXPECT_NE(logo(), nullptr);
}

TEST_F(StartFlowTest, TermsTimerStartsOnceWhateverTheBoxesDoAfterwards) {
    // The language may also come in capitals and with a region; it still brings the terms.
    setDevice("KO_KR", "KR");
    ASSERT_TRUE(launch());
    ASSERT_NE(agree(), nullptr);
    // One box twice: unticked, nothing starts.
    tap(kServiceBox);
    tap(kServiceBox);
    EXPECT_FALSE(agree()->isServiceAgreed());
    driver_->advance(1.0F);
    EXPECT_NE(agree(), nullptr);

    // Both, then one off and on again within the half second: the first timer leads on, once.
    tap(kServiceBox);
    tap(kPrivacyBox);
    // Counted from the second tick, the box goes off at 0.2 s, on again at 0.3 s, and the check
    // comes at 0.55 s. A timer restarted by the new tick would end only at 0.8 s, so the agreement
    // shows that the first one ran on.
    driver_->advance(0.2F);
    tap(kPrivacyBox);
    EXPECT_FALSE(agree()->isPrivacyAgreed());
    driver_->advance(0.1F);
    tap(kPrivacyBox);
    driver_->advance(0.25F);
    EXPECT_TRUE(app().getAgree()) << "half a second after both were first ticked";
    // Three more seconds give a second timer time to fire; another logo scene would report another
    // LOGO view.
    driver_->advance(3.0F);
    std::size_t logos = 0;
    for (const std::string& view : screenViews()) {
        logos += view == "LOGO" ? 1 : 0;
    }
    EXPECT_EQ(logos, 1U) << "one way on";
}

// Leaving by the back key is no consent, so the agreement must still be unset after the end.
TEST_F(StartFlowTest, BackKeyOnTheTermsEndsTheApplication) {
    setDevice("ko", "KR");
    ASSERT_TRUE(launch());
    ASSERT_NE(agree(), nullptr);
    driver_->backKey();
    driver_->frame();
    EXPECT_TRUE(ended());
    EXPECT_FALSE(app().getAgree());
}

// The parameter is the country the device reports. The language stays English, so no terms come
// before the question.
class EuropeanDevice : public StartFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EuropeanDevice, AgreesToGdprOnceAndFindsThePrivacyButtonInTheOptions) {
    setDevice("en", GetParam());
    ASSERT_TRUE(launch());
    ASSERT_NE(gdpr(), nullptr) << "consent before the logo";
    GdprPopLayer* popup = gdpr()->getConsentPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(engine2d::testing::Driver::isVisibleOnScreen(popup->getBoard()));

    tapIn(popup, "gdpr/learnmore.webp");
    const std::vector<host::RecordedCall> pages = host_->callsOf(kGdprOpenUrl);
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(std::get<std::string>(pages[0].args.at(0)), GdprManager::privacyPageAddress());
    EXPECT_FALSE(popup->isClosed()) << "learning more keeps the question";

    agreeToGdpr();
    EXPECT_NE(logo(), nullptr);
    // Two settings work together: one holds the answer, the other says whether the next start
    // still has to ask. Agreeing turns the first on and the second off.
    EXPECT_TRUE(gdprAgreed());
    EXPECT_FALSE(gdprCheckOn());

    ASSERT_TRUE(relaunch());
    EXPECT_EQ(gdpr(), nullptr);
    ASSERT_NE(logo(), nullptr) << "asked once";
    driver_->advance(kPastLogo);
    ASSERT_NE(title(), nullptr);
    tap(kOptions);
    EXPECT_TRUE(engine2d::testing::Driver::isVisibleOnScreen(
        descendant(title(), "gdpr/bt_option_gdpr.webp")));
}

// Lower, mixed and upper case must all be recognised, and so must a full locale such as no_NO
// given as the country.
INSTANTIATE_TEST_SUITE_P(Countries, EuropeanDevice, ::testing::Values("gb", "Gb", "DE", "no_NO"));

TEST_F(StartFlowTest, ClosingTheGdprQuestionEndsTheApplicationAndItReturns) {
    setDevice("de", "DE");
    ASSERT_TRUE(launch());
    ASSERT_NE(gdpr(), nullptr);
    driver_->backKey();  // the popup's back key is its close button
    driver_->frame();
    EXPECT_TRUE(ended());
    // True and false are also the defaults these getters use for absent keys, so an untouched
    // store reads exactly like this.
    EXPECT_TRUE(gdprCheckOn()) << "nothing stored";
    EXPECT_FALSE(gdprAgreed());

    ASSERT_TRUE(relaunch());
    ASSERT_NE(gdpr(), nullptr) << "asked again";
    GdprPopLayer* popup = gdpr()->getConsentPopup();
    // The second round uses the button itself. The zero vector, taken relative to the anchor,
    // gives the button's own position on screen.
    tap(popup->getCloseButton()->convertToWorldSpaceAR(engine2d::Vec2()));
    driver_->frame();
    EXPECT_TRUE(ended());
    EXPECT_TRUE(gdprCheckOn());
}

TEST_F(StartFlowTest, WithdrawingConsentEndsTheApplicationAndAsksAgainNextTime) {
    setDevice("fr", "FR");
    ASSERT_TRUE(launch());
    agreeToGdpr();
    driver_->advance(kPastLogo);
    ASSERT_NE(title(), nullptr);
    tap(kOptions);
    tap(kGdprButton);
    EXPECT_FALSE(titleState().optionOpen);
    tapIn(title(), "gdpr/bt_disagree.webp");
    driver_->advance(0.05F);
    tapIn(title(), "gdpr/bt_yes.webp");
    // The withdrawal is stored with the tap, before the application ends, and it turns the check
    // on again, which brings the question back at the next start.
    EXPECT_FALSE(gdprAgreed());
    EXPECT_TRUE(gdprCheckOn());
    // The checks at 0.1 s and 0.4 s stand on either side of the 0.32 s delay.
    driver_->advance(0.1F);
    EXPECT_FALSE(title()->isTouchEnabled()) << "the title stops at once";
    EXPECT_FALSE(ended());
    driver_->advance(0.3F);
    EXPECT_TRUE(ended()) << "and the application ends 0.32 s after the answer";

    ASSERT_TRUE(relaunch());
    EXPECT_NE(gdpr(), nullptr);
}

TEST_F(StartFlowTest, OtherCountriesAreNeverAsked) {
    setDevice("en", "US");
    ASSERT_TRUE(launch());
    EXPECT_EQ(gdpr(), nullptr);
    EXPECT_NE(logo(), nullptr);
    // A known country outside Europe turns the check off without any agreement, while a missing
    // one leaves it on.
    EXPECT_FALSE(gdprCheckOn()) << "decided for good";
    driver_->advance(kPastLogo);
    tap(kOptions);
    EXPECT_FALSE(engine2d::testing::Driver::isVisibleOnScreen(
        descendant(title(), "gdpr/bt_option_gdpr.webp")));
}

class MissingCountry : public StartFlowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingCountry, SkipsTheQuestionThisTimeAndAsksOnceTheCountryIsKnown) {
    setDevice("en", GetParam());
    ASSERT_TRUE(launch());
    EXPECT_EQ(gdpr(), nullptr);
    EXPECT_NE(logo(), nullptr);
    EXPECT_TRUE(GdprManager::getInstance()->isCountryMissing());
    EXPECT_TRUE(gdprCheckOn()) << "the question stays open";
    driver_->advance(kPastLogo);
    tap(kOptions);
    EXPECT_FALSE(engine2d::testing::Driver::isVisibleOnScreen(
        descendant(title(), "gdpr/bt_option_gdpr.webp")));

    // This must come before relaunch(): it scripts the new country and purges the managers, so
    // that the next start reads the answer afresh.
    setDevice("en", "IT");
    ASSERT_TRUE(relaunch());
    EXPECT_NE(gdpr(), nullptr) << "an Italian player is asked after all";
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingCountry, ::testing::Values("null", "NULL", ""));

TEST_F(StartFlowTest, InvitationOnAConsentSceneWaitsForTheTitle) {
    setDevice("ko", "DE");
    ASSERT_TRUE(launch());
    ASSERT_NE(agree(), nullptr);
    host::nativeZtPlayGameMessageEnd(R"({"command": "googleinviteed", "ret_code": "1"})");
    driver_->advance(1.0F);
    EXPECT_NE(agree(), nullptr) << "the terms stay";
    agreeToTerms();
    ASSERT_NE(gdpr(), nullptr) << "then the GDPR question";
    host::nativeZtPlayGameMessageEnd(R"({"command": "googleinviteed", "ret_code": "1"})");
    driver_->advance(1.0F);
    ASSERT_NE(gdpr(), nullptr) << "which stays too";
    // Two messages have arrived by now and neither is answered; the title later sends a single
    // answer for both.
    EXPECT_TRUE(commands("googleinviteedok").empty());
    agreeToGdpr();
    driver_->advance(kPastLogo);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(commands("googleinviteedok").size(), 1U) << "the title takes the invitation";
}

TEST_F(StartFlowTest, LogoMovesOnAtItsThirdTickAndThenTakesNoTouches) {
    setDevice("en", "US");
    ASSERT_TRUE(launch());
    ASSERT_NE(logo(), nullptr);
    EXPECT_EQ(screenViews(), std::vector<std::string>{"LOGO"});
    // The ticks are a second apart: 2.95 s has seen two, and 3.05 s sees the third, which starts
    // the slide.
    driver_->advance(2.95F);
    EXPECT_EQ(logo()->getTicks(), 2);
    EXPECT_EQ(driver_->director().getRunningScene()->getChildren().size(), 1U);
    // Kept because logo() looks at the incoming scene once the slide runs. The pointer is used
    // only during the slide, while the old scene is still held.
    Logo* leaving = logo();
    EXPECT_TRUE(leaving->isTouchEnabled());
    driver_->advance(0.1F);
    ASSERT_NE(dynamic_cast<engine2d::TransitionSlideInR*>(driver_->director().getRunningScene()),
              nullptr)
        << "the first launch goes to the title";
    EXPECT_FALSE(leaving->isTouchEnabled()) << "held by the slide until it ends";
    driver_->advance(0.6F);
    EXPECT_NE(title(), nullptr);
}

}  // namespace
}  // namespace gridora::e2e
