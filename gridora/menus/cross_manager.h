#pragma once

#include <string>

#include "engine2d/base/Ref.h"

namespace gridora {

// The maker's promotion queue and the promotion events for the host. The queue's entries (a
// picture address and a store package each) live in the settings store; the title shows them
// one after the other as popups and advances the index. Every setter writes at once.
class CrossManager : public engine2d::Ref {
public:
    static constexpr const char* kOnKey = "CDN_CROSS_ON";
    static constexpr const char* kCountKey = "CDN_CROSS_CNT";
    static constexpr const char* kIndexKey = "CDN_CROSS_IDX";
    static constexpr const char* kUrlKey = "CDN_CROSS_URL%d";
    static constexpr const char* kPackageKey = "CDN_CROSS_PACKAGE%d";
    static constexpr const char* kPlayCountKey = "CDN_CROSS_PLCNT";
    static constexpr const char* kCountryKey = "CDN_CROSS_COUNTRY";
    static constexpr const char* kLanguageKey = "CDN_CROSS_LANG";
    static constexpr const char* kKoreanAppNameKey = "CDN_CROSS_NOTION_KOAPPNAME";
    // What an entry's address and package read as when they were never stored.
    static constexpr const char* kEmpty = "empty";
    // The most entries a queue is walked for, whatever the stored count says.
    static constexpr int kMaxEntries = 64;

    // The package, made on first use: the queue enabled, a launch counted, the device's country
    // and language asked from the host and stored.
    static CrossManager* getInstance();
    static void purgeCrossManager();

    bool getCrossOn() const;
    void setCrossOn(bool on);
    int getCrossCnt() const;
    void setCrossCnt(int count);
    int getCrossIndex() const;
    void setCrossIndex(int index);
    std::string getCrossUrl(int index) const;
    std::string getCrossPackage(int index) const;
    int getCrossPlayCnt() const;
    // The device's country as the host reported it at creation.
    std::string getCrossCountry() const;

    // The queue may be walked: enabled for this launch and stored as on.
    bool isQueueActive() const { return enabled_ && getCrossOn(); }
    // The stored count and index as a walk may use them: the count within 0..kMaxEntries, the
    // index within 0..count (a damaged store cannot make the walk long or read before entry 0).
    int queueCount() const;
    int queueIndex() const;

    // Off also clears the stored queue, so that it is not shown later either.
    void setCrossCDNEnable(bool enable);
    void setNotiOnKoreanAppname(const std::string& name);
    std::string getNotiOnKoreanAppname() const;

    bool isKoreanCountry() const { return koreanCountry_; }
    bool isKoreanLanguage() const { return koreanLanguage_; }

    // The host's analytics and store page.
    static void cross_sendAnalytics(const std::string& name, const std::string& json);
    static void cross_goMarketApp(int kind, const std::string& package);

private:
    CrossManager();

    bool enabled_ = true;
    bool koreanCountry_ = false;
    bool koreanLanguage_ = false;
};

}  // namespace gridora
