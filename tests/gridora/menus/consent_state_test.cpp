// The stored state of the GDPR question and of the promotion queue, on the real settings store
// in a fresh writable folder, with the host reporting the device country.

#include <gtest/gtest.h>

#include <string>

#include "engine2d/platform/UserDefault.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/testing/test_world.h"

namespace gridora {
namespace {

class ConsentState : public ::testing::Test {
protected:
    // A new manager for a device of that country, as at the next launch.
    GdprManager& gdprFor(const std::string& country) {
        world_.host().script(host::methods::kGdprGetCountry, country);
        GdprManager::purgeGdprManager();
        return *GdprManager::getInstance();
    }
    static engine2d::UserDefault& settings() { return *engine2d::UserDefault::getInstance(); }

    testing::TestWorld world_;
};

struct CountryCase {
    const char* country;
    bool eu;
    bool missing;
};

TEST_F(ConsentState, CountriesByTheirFirstTwoLettersInAnyCase) {
    const CountryCase cases[] = {
        {"gb", true, false},   {"Gb", true, false},    {"de_DE", true, false}, {"NO", true, false},
        {"li", true, false},   {"G", false, false},    {"US", false, false},   {"KR", false, false},
        {"CH", false, false},  {"null", false, true},  {"NULL", false, true},  {"", false, true},
        {"nul", false, false}, {"nullx", false, false}};
    for (const CountryCase& c : cases) {
        GdprManager& gdpr = gdprFor(c.country);
        EXPECT_EQ(gdpr.getCountry(), c.country) << "stored as reported";
        EXPECT_EQ(gdpr.isEuCountry(), c.eu) << c.country;
        EXPECT_EQ(gdpr.isCountryMissing(), c.missing) << c.country;
    }
}

TEST_F(ConsentState, CheckDecidesOnceForKnownCountriesOnly) {
    GdprManager* gdpr = &gdprFor("FR");
    EXPECT_TRUE(gdpr->checkGdprOn());
    EXPECT_TRUE(gdpr->isConsentNeeded());
    EXPECT_TRUE(gdpr->isGdprOn());
    EXPECT_TRUE(gdpr->getGdprCheckOn()) << "undecided until answered";

    gdpr->setAgree();
    EXPECT_TRUE(gdpr->getGdprAgree());
    EXPECT_FALSE(gdpr->getGdprCheckOn());
    gdpr = &gdprFor("FR");
    EXPECT_FALSE(gdpr->checkGdprOn()) << "answered";
    EXPECT_TRUE(gdpr->isGdprOn()) << "the options offer the withdrawal";

    gdpr->setDisAgree();
    EXPECT_FALSE(gdpr->isGdprOn());
    gdpr = &gdprFor("FR");
    EXPECT_TRUE(gdpr->checkGdprOn()) << "asked again after a withdrawal";

    // No country: nothing decided, nothing stored.
    gdpr = &gdprFor("null");
    EXPECT_FALSE(gdpr->checkGdprOn());
    EXPECT_FALSE(gdpr->isConsentNeeded());
    EXPECT_FALSE(gdpr->isGdprOn());
    EXPECT_TRUE(gdpr->getGdprCheckOn());

    // Elsewhere: decided for good.
    gdpr = &gdprFor("JP");
    EXPECT_FALSE(gdpr->checkGdprOn());
    EXPECT_FALSE(gdpr->getGdprCheckOn());
    EXPECT_FALSE(gdpr->getGdprAgree());
    gdpr = &gdprFor("DE");
    EXPECT_FALSE(gdpr->checkGdprOn()) << "a device that travels later is not asked";
}

TEST_F(ConsentState, PrivacyPageIsOnTheConfiguredServer) {
    GdprManager::setPrivacyServer("https://privacy.example");
    gdprFor("DE").goDetailView();
    GdprManager::setPrivacyServer(std::string(GdprManager::kDefaultPrivacyServer));
    const auto calls = world_.host().callsOf(host::methods::kGdprOpenUrl);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)),
              "https://privacy.example/GdprServer/aosdesc.html");
}

TEST_F(ConsentState, PromotionPackageCountsLaunchesAndClearsItsQueueWhenSwitchedOff) {
    world_.host().script(host::methods::kCrossGetCountry, std::string("KR"));
    world_.host().script(host::methods::kCrossGetLanguage, std::string("ko"));
    CrossManager* cross = CrossManager::getInstance();
    EXPECT_EQ(cross->getCrossPlayCnt(), 1);
    EXPECT_TRUE(cross->isKoreanCountry());
    EXPECT_TRUE(cross->isKoreanLanguage());
    EXPECT_EQ(cross->getCrossCountry(), "KR");
    EXPECT_EQ(cross->getCrossUrl(3), CrossManager::kEmpty);
    EXPECT_EQ(cross->getCrossPackage(3), CrossManager::kEmpty);
    EXPECT_FALSE(cross->isQueueActive()) << "nothing queued on a fresh installation";

    cross->setCrossOn(true);
    cross->setCrossCnt(3);
    cross->setCrossIndex(1);
    EXPECT_TRUE(cross->isQueueActive());
    cross->setCrossCDNEnable(false);
    EXPECT_FALSE(cross->isQueueActive());
    EXPECT_FALSE(cross->getCrossOn());
    EXPECT_EQ(cross->getCrossCnt(), 0);
    EXPECT_EQ(cross->getCrossIndex(), 0);

    CrossManager::purgeCrossManager();
    EXPECT_EQ(CrossManager::getInstance()->getCrossPlayCnt(), 2);
}

TEST_F(ConsentState, DamagedQueueCountsAndIndexesStayInRange) {
    struct Case {
        int count, index, usedCount, usedIndex;
    };
    const Case cases[] = {{3, 1, 3, 1},
                          {-5, 0, 0, 0},
                          {3, -7, 3, 0},
                          {3, 9, 3, 3},
                          {1 << 30, 2, CrossManager::kMaxEntries, 2},
                          {-1, -1, 0, 0},
                          {2, 1 << 30, 2, 2}};
    CrossManager* cross = CrossManager::getInstance();
    for (const Case& c : cases) {
        cross->setCrossCnt(c.count);
        cross->setCrossIndex(c.index);
        EXPECT_EQ(cross->queueCount(), c.usedCount) << c.count;
        EXPECT_EQ(cross->queueIndex(), c.usedIndex) << c.count << " " << c.index;
    }
}

}  // namespace
}  // namespace gridora
