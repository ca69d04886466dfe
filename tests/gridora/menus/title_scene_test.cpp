// The title's handlers and what it does when it is built, shown and left.

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine2d/input/Touch.h"
#include "engine2d/scene/Label.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/stage_scene.h"
#include "gridora/play/play3_scene.h"
#include "gridora/play/play_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/gdpr_pop_layer.h"
#include "gridora/ui/pop_layer.h"
#include "tests/gridora/menus/title_world.h"

namespace gridora::menus_test {
namespace {

namespace m = host::methods;

constexpr unsigned kPanelOpen = TitleScene::kPanelOpen;
constexpr unsigned kPanelMoving = TitleScene::kPanelMoving;
constexpr unsigned kOptionOpen = TitleScene::kOptionOpen;
constexpr unsigned kChoiceOpen = TitleScene::kChoiceOpen;
constexpr unsigned kTipOpen = TitleScene::kTipOpen;
constexpr unsigned kEveryFlag = kPanelOpen | kPanelMoving | kOptionOpen | kChoiceOpen | kTipOpen;
constexpr unsigned kFourBusy = kPanelMoving | kOptionOpen | kChoiceOpen | kTipOpen;

class TitleGateTest;

// One row of the handlers' conditions: the flags a handler needs set and clear (the others do
// not matter to it), and what it does on a release over it, the player signed in.
struct Gate {
    const char* name;
    ClickHandler<TitleScene> handler;
    unsigned set;
    unsigned clear;
    std::function<bool(TitleGateTest&)> acts;
    // The sender's picture, for the handlers that ask which button it was.
    const char* sender = nullptr;
    // The quit popup's more-games button acts while the popup has switched the title off.
    bool ignoresTouchInput = false;
};

void PrintTo(const Gate& gate, std::ostream* out) {
    *out << gate.name;
}

class TitleGateTest : public TitleWorld, public ::testing::WithParamInterface<Gate> {
public:
    void SetUp() override {
        TitleWorld::SetUp();
        app().loggedIn = true;
        openTitle();
        touch_ = engine2d::Touch::create(0, engine2d::Vec2(240, 400));
        host().clearCalls();
    }

    void setFlags(unsigned flags) {
        TitleState& state = title_->state();
        state.panelOpen = (flags & kPanelOpen) != 0;
        state.panelMoving = (flags & kPanelMoving) != 0;
        state.optionOpen = (flags & kOptionOpen) != 0;
        state.choiceOpen = (flags & kChoiceOpen) != 0;
        state.tipOpen = (flags & kTipOpen) != 0;
    }

    bool press(tagCLICK_EVENT_ID event, bool inside) {
        const Gate& gate = GetParam();
        auto* sender = gate.sender != nullptr
                           ? dynamic_cast<TouchSprite*>(driver().findByName(gate.sender))
                           : nullptr;
        return (title_->*gate.handler)(sender, touch_.get(), event, 0, inside);
    }

    TitleState& state() { return title_->state(); }
    engine2d::Node* panel() const { return driver().findByName("title/sub_bg.png"); }

    engine2d::RefPtr<engine2d::Touch> touch_;
};

static const char* flagName(unsigned flag) {
    switch (flag) {
        case kPanelOpen:
            return "panelOpen";
        case kPanelMoving:
            return "panelMoving";
        case kOptionOpen:
            return "optionOpen";
        case kChoiceOpen:
            return "choiceOpen";
        default:
            return "tipOpen";
    }
}

TEST_P(TitleGateTest, ActsOnlyWithItsFlagsAndTheTitlesTouchInput) {
    const Gate& gate = GetParam();
    const unsigned free = kEveryFlag & ~gate.set & ~gate.clear;

    setFlags(gate.set);
    EXPECT_TRUE(press(CLICK_EVENT_BEGAN, true));
    EXPECT_TRUE(press(CLICK_EVENT_MOVED, true));
    EXPECT_FALSE(press(CLICK_EVENT_ENDED, false)) << "dragged off: no click";
    setFlags(gate.set | free);
    EXPECT_TRUE(press(CLICK_EVENT_BEGAN, true)) << "the other flags do not matter";
    for (unsigned flag = 1; flag <= kTipOpen; flag <<= 1) {
        if ((gate.clear & flag) != 0) {
            setFlags(gate.set | flag);
            EXPECT_FALSE(press(CLICK_EVENT_BEGAN, true)) << flagName(flag) << " must be clear";
        }
        if ((gate.set & flag) != 0) {
            setFlags(gate.set & ~flag);
            EXPECT_FALSE(press(CLICK_EVENT_BEGAN, true)) << flagName(flag) << " must be set";
        }
    }
    setFlags(gate.set);
    title_->setTouchEnabled(false);
    EXPECT_EQ(press(CLICK_EVENT_BEGAN, true), gate.ignoresTouchInput);
    title_->setTouchEnabled(true);

    setFlags(gate.set);
    host().clearCalls();
    EXPECT_TRUE(press(CLICK_EVENT_ENDED, true));
    EXPECT_TRUE(gate.acts(*this));
}

template <class T>
bool leaves(TitleGateTest& t) {
    return t.leavesFor<T>();
}

const Gate kGates[] = {
    {"Single3", &TitleScene::onClick_Single3, 0, kFourBusy,
     [](TitleGateTest& t) { return leaves<Play3Scene>(t) && Play3Scene::m_gamemode == 0; }},
    {"Single5", &TitleScene::onClick_Single5, 0, kFourBusy,
     [](TitleGateTest& t) { return leaves<StageScene>(t) && PlayScene::m_gamemode == 0; }},
    {"TwoPlayer", &TitleScene::onClick_TwoPlayer, 0, kFourBusy,
     [](TitleGateTest& t) {
         return t.state().choiceOpen && t.state().choicePlayType == 1 && t.calls(m::kHideAd) == 1;
     }},
    {"Choice3Ball", &TitleScene::onClick_Choice3Ball, kChoiceOpen,
     kPanelMoving | kOptionOpen | kTipOpen,
     [](TitleGateTest& t) {
         return !t.state().choiceOpen && leaves<Play3Scene>(t) && Play3Scene::m_gamemode == 1;
     }},
    {"Choice4Ball", &TitleScene::onClick_Choice4Ball, kChoiceOpen,
     kPanelMoving | kOptionOpen | kTipOpen,
     [](TitleGateTest& t) {
         return !t.state().choiceOpen && leaves<PlayScene>(t) && PlayScene::m_gamemode == 1 &&
                PlayScene::m_game33Mode == 0;
     }},
    {"Choice34Exit", &TitleScene::onClick_Choice34Exit, kChoiceOpen,
     kPanelMoving | kOptionOpen | kTipOpen,
     [](TitleGateTest& t) { return !t.state().choiceOpen && t.calls(m::kShowAd) == 1; }},
    {"Choice34BlackBack", &TitleScene::onClick_Choice34BlackBack, kChoiceOpen,
     kPanelOpen | kPanelMoving | kTipOpen,
     [](TitleGateTest& t) { return t.state().choiceOpen && t.clicks() == 1; }},
    {"MultiPlayer", &TitleScene::onClick_MultiPlayer, 0, kFourBusy,
     [](TitleGateTest& t) { return t.state().tipOpen && t.state().onlineRule33 == 0; }},
    {"MultiPlayer33", &TitleScene::onClick_MultiPlayer33, 0, kFourBusy,
     [](TitleGateTest& t) { return t.state().tipOpen && t.state().onlineRule33 == 1; }},
    {"ChPlay", &TitleScene::onClick_ChPlay, kTipOpen, kPanelMoving | kOptionOpen | kChoiceOpen,
     [](TitleGateTest& t) { return !t.state().tipOpen && t.commandsSent("startmatch") == 1; }},
    {"ChExit", &TitleScene::onClick_ChExit, kTipOpen, kPanelMoving | kOptionOpen | kChoiceOpen,
     [](TitleGateTest& t) { return !t.state().tipOpen; }},
    {"GameLeader", &TitleScene::onClick_GameLeader, 0, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googleleaderboard") == 1; }},
    {"GameAchiv", &TitleScene::onClick_GameAchiv, 0, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googleachivement") == 1; }},
    {"Invite", &TitleScene::onClick_Invite, kPanelOpen, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googleinvite") == 1; }},
    {"InviteView", &TitleScene::onClick_InviteView, kPanelOpen, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googleinviteview") == 1; }},
    {"GooLogin", &TitleScene::onClick_GooLogin, 0, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googlelogin") == 1; }},
    {"GooLogout", &TitleScene::onClick_GooLogout, kPanelOpen, kFourBusy,
     [](TitleGateTest& t) { return t.commandsSent("googlelogout") == 1; }},
    {"Gplus", &TitleScene::onClick_Gplus, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.state().panelMoving; }},
    // A release where it was pressed is no swipe: the panel goes back into place.
    {"GplusBack", &TitleScene::onClick_GplusBack, kPanelOpen, kFourBusy,
     [](TitleGateTest& t) { return t.panel()->getPositionX() == 131; }},
    {"GplusBlackBackOverThePanel", &TitleScene::onClick_GplusBlackBack, kPanelOpen,
     kPanelMoving | kChoiceOpen | kTipOpen, [](TitleGateTest& t) { return t.state().panelMoving; }},
    {"GplusBlackBackOverTheOptions", &TitleScene::onClick_GplusBlackBack, kOptionOpen,
     kPanelMoving | kChoiceOpen | kTipOpen,
     [](TitleGateTest& t) { return t.state().optionOpen && t.clicks() == 1; }},
    {"Option", &TitleScene::onClick_Option, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.state().optionOpen; }},
    {"OptionExit", &TitleScene::onClick_OptionExit, kOptionOpen,
     kPanelOpen | kPanelMoving | kChoiceOpen | kTipOpen,
     [](TitleGateTest& t) { return !t.state().optionOpen; }},
    {"Sound", &TitleScene::onClick_Sound, kOptionOpen,
     kPanelOpen | kPanelMoving | kChoiceOpen | kTipOpen,
     [](TitleGateTest& t) { return !t.app().getSoundOn() && t.clicks() == 0; },
     "title/bar_soundon.png"},
    {"Gdpr", &TitleScene::onClick_Gdpr, kOptionOpen, kPanelOpen | kPanelMoving,
     [](TitleGateTest& t) {
         return !t.state().optionOpen && t.title_->isUpLayerExistAndModal() &&
                t.driver().find([](const engine2d::Node& node) {
                    return dynamic_cast<const GdprPopLayer*>(&node) != nullptr;
                }) != nullptr;
     }},
    {"More", &TitleScene::onClick_More, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.calls(m::kGoGoogleZentor) == 1; }},
    {"CrossBack", &TitleScene::onClick_CrossBack, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.calls(m::kGoGoogleZentor) == 1; }},
    {"GoShare", &TitleScene::onClick_GoShare, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.calls(m::kGoShare) == 1; }},
    {"GoFaceUrl", &TitleScene::onClick_GoFaceUrl, 0, kEveryFlag,
     [](TitleGateTest& t) {
         const std::vector<host::RecordedCall> opened = t.host().callsOf(m::kOpenUrl);
         return opened.size() == 1 &&
                std::get<std::string>(opened[0].args.at(0)) == TitleScene::kDefaultSocialPage;
     }},
    {"GoYoutube", &TitleScene::onClick_GoYoutube, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.calls(m::kGoZentorYouTube) == 1; }},
    {"Back", &TitleScene::onClick_Back, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.state().quitOpen && t.title_->isUpLayerExistAndModal(); }},
    {"MoreQuit", &TitleScene::onClick_MoreQuit, 0, kEveryFlag,
     [](TitleGateTest& t) { return t.calls(m::kGoGoogleZentor) == 1; }, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(EveryHandler, TitleGateTest, ::testing::ValuesIn(kGates),
                         [](const auto& info) { return std::string(info.param.name); });

// Signed out, the buttons that need the game service ask to sign in instead.
TEST_F(TitleWorld, SignedOutTheOnlineButtonsShowTheSignInPopup) {
    openTitle();
    const ClickHandler<TitleScene> handlers[] = {
        &TitleScene::onClick_MultiPlayer, &TitleScene::onClick_MultiPlayer33,
        &TitleScene::onClick_GameLeader, &TitleScene::onClick_GameAchiv};
    TitleScene* title = title_;
    for (const ClickHandler<TitleScene> handler : handlers) {
        EXPECT_TRUE((title->*handler)(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true));
        EXPECT_TRUE(title_->isUpLayerExistAndModal());
        EXPECT_FALSE(title_->state().tipOpen);
        EXPECT_FALSE(title_->isTouchEnabled());
        title_->OnClick_GooLogin_Cancel();
        driver().frame();
        auto* popup = dynamic_cast<PopLayer*>(driver().find([](const engine2d::Node& node) {
            return dynamic_cast<const PopLayer*>(&node) != nullptr;
        }));
        ASSERT_NE(popup, nullptr);
        title_->removeLayer(popup);
    }
    EXPECT_TRUE(host().gameServiceCommands().empty());
}

TEST_F(TitleWorld, BuildingRegistersTheTitleAndSetsThePromotionValues) {
    openTitle();
    EXPECT_TRUE(app().titleActive);
    EXPECT_EQ(app().getMainLayer(), title_);
    EXPECT_EQ(app().getZtPlayGameListener().back(), static_cast<ZtPlayGameListener*>(title_));
    const VarList& vars = *VarList::getInstance();
    EXPECT_TRUE(vars.getCrossOn());
    EXPECT_FALSE(vars.getCross_Svr_OK());
    EXPECT_EQ(vars.getCross_ImgUrl(0), "title/callhome.png");
    EXPECT_EQ(vars.getCross_Link(0), "title/callhome.png");
    ASSERT_EQ(calls(m::kSendTrackerScreenInfo), 1U);
    EXPECT_EQ(std::get<std::string>(host().callsOf(m::kSendTrackerScreenInfo)[0].args.at(0)),
              "TITLE");
    bool viewed = false;
    for (const host::RecordedCall& call : host().callsOf(m::kSendTrackerInfo)) {
        viewed |= std::get<std::string>(call.args.at(1)) == "GZENTORLINK" &&
                  std::get<std::string>(call.args.at(2)) == "VIEW";
    }
    EXPECT_TRUE(viewed);
    EXPECT_TRUE(title_->isActive()) << "shown without a transition";
    EXPECT_GE(calls(m::kShowAd), 1U);
    EXPECT_GE(calls(m::kHideMidAd), 1U);

    const ZtPlayGameListener* listener = title_;
    show(engine2d::Scene::create());
    EXPECT_FALSE(app().titleActive);
    const std::vector<ZtPlayGameListener*>& listeners = app().getZtPlayGameListener();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), listener), 0);
}

// The social and video buttons share a place and take turns from one title to the next.
TEST_F(TitleWorld, TheSocialAndVideoButtonsAlternate) {
    EXPECT_TRUE(app().getYoutubeShowOn()) << "set at every start";
    std::vector<bool> video;
    for (int i = 0; i < 3; ++i) {
        openTitle();
        const engine2d::Node* youtube = driver().findByName("title/youtube_btn.png");
        const engine2d::Node* face = driver().findByName("title/facebook_btn.png");
        ASSERT_NE(youtube, nullptr);
        ASSERT_NE(face, nullptr);
        EXPECT_NE(youtube->isVisible(), face->isVisible());
        video.push_back(youtube->isVisible());
    }
    EXPECT_EQ(video, (std::vector<bool>{true, false, true}));
}

TEST_F(TitleWorld, TheGdprButtonShowsOnlyWhenGdprIsInForceAndWithdrawingEndsTheGame) {
    openTitle();
    EXPECT_FALSE(driver().findByName("gdpr/bt_option_gdpr.webp")->isVisible());

    GdprManager::getInstance()->setGdprAgree(true);
    GdprManager::purgeGdprManager();
    openTitle();
    EXPECT_TRUE(driver().findByName("gdpr/bt_option_gdpr.webp")->isVisible());
    title_->state().optionOpen = true;
    ASSERT_TRUE(title_->onClick_Gdpr(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true));
    EXPECT_FALSE(title_->state().optionOpen);
    title_->onClick_GdprDetail();
    const std::vector<host::RecordedCall> opened = host().callsOf(m::kGdprOpenUrl);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(std::get<std::string>(opened[0].args.at(0)),
              "https://gdpr.zentorgames.com/GdprServer/aosdesc.html");

    title_->onClick_DisAgree();
    title_->onClick_Gdpr_Notice_Yes();
    EXPECT_FALSE(GdprManager::getInstance()->isGdprOn());
    EXPECT_FALSE(GdprManager::getInstance()->getGdprAgree());
    EXPECT_TRUE(GdprManager::getInstance()->getGdprCheckOn()) << "asked again next time";
    driver().advance(0.05F);
    EXPECT_FALSE(title_->isActive());
    EXPECT_FALSE(title_->isKeyEnabled());
    EXPECT_FALSE(driver().director().hasEnded());
    driver().advance(0.35F);
    EXPECT_TRUE(driver().director().hasEnded());
}

// Invitations waiting in the manager: the one found at sign-in first, then a received one.
TEST_F(TitleWorld, EachVisitAcknowledgesOneWaitingInvitation) {
    app().invitedAtLogin = true;
    app().invitationPending = true;
    openTitle();
    EXPECT_EQ(commandsSent("gcminviteedok"), 1U);
    EXPECT_EQ(commandsSent("googleinviteedok"), 0U);
    EXPECT_FALSE(app().invitedAtLogin);
    EXPECT_TRUE(app().invitationPending);
    EXPECT_TRUE(title_->isMatchRequestOpen());
    openTitle();
    EXPECT_EQ(commandsSent("googleinviteedok"), 1U);
    EXPECT_FALSE(app().invitationPending);
    openTitle();
    EXPECT_FALSE(title_->checkGoogleInvite());
    EXPECT_EQ(commandsSent("leavematch"), 2U) << "the invited match was left as each title went";
    EXPECT_EQ(host().gameServiceCommands().size(), 4U);
}

}  // namespace
}  // namespace gridora::menus_test
