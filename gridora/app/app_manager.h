#pragma once

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine2d/base/Ref.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/base/Value.h"
#include "gridora/app/achievements.h"
#include "gridora/app/player_data_info.h"
#include "gridora/app/player_records.h"
#include "gridora/app/save_data.h"
#include "gridora/server/download_name.h"
#include "gridora/service/zt_play_game_listener.h"
#include "gridora/util/door_protocol.h"

namespace engine2d {
class AudioEngine;
class HttpClient;
struct HttpResponse;
class Scene;
class Scheduler;
}  // namespace engine2d

namespace gridora {

class ZtLayer;

// Sound-effect table (effect name to file name under kSoundFolder).
inline constexpr std::string_view kSoundEffectTableFile = "raw/SoundEffects.plist";
inline constexpr std::string_view kSoundFolder = "mfx/";

// The text table file of a device language ("ko", "ja", "zh_TW", "pt_BR" ...), matched without
// regard to case against the language's start; "raw/string_e.xml" for anything unlisted.
std::string_view textTableFileForLanguage(std::string_view language);

// What the stage selection and the online start hand to the play scenes.
struct PlaySettings {
    bool firstMove = false;  // the local player holds stone 1
    int32_t level = 0;       // computer level 0 to 8
};

// The application-wide object every scene reaches: the settings, the sound-effect and text
// tables, the application clock, the player records, the save data, the game-service listeners
// and the pump of the host's answers, and the flags through which the scenes coordinate.
//
// All of it runs on the engine's thread. The director (whose scheduler runs the manager's timers)
// and the audio engine it takes at construction must outlive it: purge the manager first.
class AppManager : public engine2d::Ref, public ZtPlayGameListener {
public:
    static constexpr float kClockInterval = 1.0F / 60.0F;
    static constexpr float kPumpInterval = 0.02F;
    // The clock starts this far ahead of UTC (9 hours).
    static constexpr int64_t kClockOffsetSeconds = 32400;

    // The shared manager: made (construction, then init) by the first call; none after
    // purgeSharedAppManager(), and never made again.
    static AppManager* sharedAppManager();
    // Releases the shared manager at process end; its destruction runs when the last reference
    // goes.
    static void purgeSharedAppManager();
    // For tests and tools that run several lives of the application in one process: purges the
    // shared manager and lets the next sharedAppManager() make a new one.
    static void restartSharedAppManager();

    // The title scene lives in a layer above the manager and the play scenes, which lead to it
    // (an invitation, the end of a game): the menus hand in how a new one is made.
    using SceneMaker = engine2d::Scene* (*)();
    static void setTitleSceneMaker(SceneMaker maker);
    // A new title scene, registered as the main layer; null while no maker was handed in.
    static engine2d::Scene* newTitleScene();

    // A manager of its own, constructed and initialised, not the shared one. One manager at a
    // time: each takes the host's answers, the native entry points and ui's sound effects while
    // it lives.
    static engine2d::RefPtr<AppManager> create();

    ~AppManager() override;
    AppManager(const AppManager&) = delete;
    AppManager& operator=(const AppManager&) = delete;

    // Settings in the engine's store; each setter writes at once.
    bool getMusicOn() const;
    void setMusicOn(bool on);
    bool getSoundOn() const;
    void setSoundOn(bool on);
    bool getAgree() const;
    void setAgree(bool agreed);
    // The cloud record was reset: its merges into the save data are skipped.
    bool getCloudRest() const;
    void setCloudRest(bool reset);
    bool getReviewClicked() const;
    void setReviewClicked(bool clicked);
    bool getYoutubeShowOn() const;
    void setYoutubeShowOn(bool on);
    int32_t getReviewPlayCnt() const;
    void setReviewPlayCnt(int32_t count);
    int32_t getPlayCnt() const;
    void setPlayCnt(int32_t count);
    bool getAchivRegistered(int index) const;
    void setAchivRegistered(int index, bool registered);

    // Plays a loaded effect once; its id, or 0 when nothing played (unknown name, sound off).
    unsigned int playSoundEffect(const std::string& name);
    void stopSoundEffect(unsigned int id);
    // Resumes the background music.
    void soundResume();

    // The text of key in the device language's table; empty when there is none.
    std::string getstringDataStr(const std::string& key) const;

    ZtLayer* getMainLayer() const { return mainLayer_; }
    void setMainLayer(ZtLayer* layer) { mainLayer_ = layer; }
    // A layer that goes stops being the main layer; every scene's layer says so as it goes,
    // also after the manager has gone.
    static void forgetMainLayer(const ZtLayer* layer);

    // Sets the clock to seconds, in milliseconds.
    void setSvrTimeMs(int64_t seconds);

    // Records a picture saved in the writable folder, to be deleted when the manager goes. Names
    // that would leave the folder, or that hold the list's separator ",", are not recorded.
    void addDownImgFiles(const std::string& name);

    SaveData& getSaveData() { return saveData_; }
    const SaveData& getSaveData() const { return saveData_; }
    // The save file in the writable folder; false when it could not be written or read (the
    // values in memory then stay as they are).
    bool saveSaveData();
    bool loadSaveData();

    // The game-data server's envelope.
    static std::string makeJsonData(const Json::Value& value);
    static std::string decriptJsonData(std::string_view envelope);

    // --- the game-data server ("door") ---------------------------------------------------------
    // Posted on the engine's notification centre when the game-information request has ended,
    // answered or not.
    static constexpr const char* kDoorAnsweredNotification = "door_answered";
    // The game-data server's host, a process-wide setting; none (empty) by default, and then
    // nothing is sent to it.
    static void setDoorServer(std::string host, int port = door::kPort);
    // The endpoint's address, or empty when no server is set.
    static std::string doorUrl();

    // Receives the HTTP client and the answer on the engine's thread; a manager that has gone
    // receives nothing.
    using DoorCallback = void (AppManager::*)(engine2d::HttpClient* client,
                                              const engine2d::HttpResponse* response);
    // One POST of length bytes of body; userData comes back as the answer's tag.
    void conSvrData(const std::string& url, const char* body, std::size_t length,
                    DoorCallback callback, const std::string& userData);
    void conSvr(const std::string& url, const char* body, std::size_t length,
                DoorCallback callback);
    // Asks the game-data server for the game information ("MD_GAMEINFO"), when one is set.
    void connectDoor();
    void connectDoorEnd(engine2d::HttpClient* client, const engine2d::HttpResponse* response);
    // Claims a gift, its contents bound as they are now; an index is claimed once at a time and
    // applied at most once per run.
    void receiveGift(int32_t index);
    void GiftEnd(engine2d::HttpClient* client, const engine2d::HttpResponse* response);
    // The game-information request is on its way.
    bool isDoorPending() const { return doorRequests_ > 0; }
    // The id the game-data server knows this installation by, made at the first request.
    std::string doorPlayerId();

    // Game service: dispatches one host answer to the listeners.
    void ZtPlayGameMessageEnd(const std::string& text);
    void addZtPlayGameListener(ZtPlayGameListener* listener);
    // Removes every entry of listener.
    void removeZtPlayGameListener(ZtPlayGameListener* listener);
    const std::vector<ZtPlayGameListener*>& getZtPlayGameListener() const;
    // Sends the local online record to the other device ("sendsavedata").
    void sendMyWinLose();
    // The local record as the last "sendsavedata" sent it; none before the first.
    std::optional<PlayerRecords::SentRecord> lastSentMyWinLose() const {
        return records_.lastSentRecord();
    }
    // Sends the save record to the host as its cloud copy ("changejavadata").
    void setMyWinLose();

    // Leaderboard scores and achievement unlocks for the play scenes; each sent unlock is
    // registered in the settings.
    AchievementReporter& getAchievementReporter() { return achievements_; }

    // The manager's own handling of the game service.
    void onLoginInvited() override;
    // Sets invitationPending and, unless the title, a play scene or a consent scene shows,
    // slides a new title in from the right, which accepts the invitation.
    void onInvited() override;
    // NOLINTBEGIN(performance-unnecessary-value-param)
    void onMessage(std::string text) override;
    void onSetData(std::string text) override;
    // NOLINTEND(performance-unnecessary-value-param)

    // Milliseconds; starts at the wall-clock second of init plus kClockOffsetSeconds and then
    // follows the engine's frame time.
    int64_t svrTimeMs = 0;
    PlayerDataInfo myInfo;
    PlayerDataInfo oppInfo;
    // While true, host answers wait in the queue (a paused play scene).
    bool holdHostAnswers = false;
    bool invitedAtLogin = false;
    bool invitationPending = false;
    bool titleActive = false;
    bool inPlayScene = false;
    // A consent scene is showing: an invitation then waits for the title, consent is never
    // skipped.
    bool inConsentScene = false;
    bool loggedIn = false;
    PlaySettings playSettings;

private:
    AppManager();
    void init();

    void tickClock(float dt);
    void pumpHostAnswers(float dt);

    void loadSoundEffects();
    void unloadSoundEffects();
    void loadStringData();
    void deleteDownloadedImages();
    void connectNativeReceivers();
    static void disconnectNativeReceivers();

    engine2d::Scheduler* scheduler_ = nullptr;
    engine2d::AudioEngine* audio_ = nullptr;
    std::optional<engine2d::ValueMap> texts_;
    std::optional<engine2d::ValueMap> effects_;
    std::map<std::string, bool> effectLoaded_;
    ZtLayer* mainLayer_ = nullptr;
    service::ZtPlayGameListenerList listeners_;
    SaveData saveData_;
    PlayerRecords records_;
    AchievementReporter achievements_;
    void endDoorRequest();

    int doorRequests_ = 0;
    // Gift claims on their way, with the contents bound when each was sent.
    std::map<int32_t, std::string> giftClaims_;
    std::set<int32_t> giftsApplied_;
    // The clorest setting as the host's threads read it, kept equal to the store.
    std::atomic<bool> cloudReset_{false};
    // Work the host's threads hand to the engine's thread reaches the manager only while this
    // lives.
    std::shared_ptr<AppManager*> alive_;
};

// The shared manager, which the scenes work with throughout.
inline AppManager& app() {
    return *AppManager::sharedAppManager();
}

}  // namespace gridora
