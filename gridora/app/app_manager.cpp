/*
 * Builds and tears down the application-wide manager, and answers the scenes' requests from the
 * engine's settings store, its audio engine, two tables read from files and the record classes.
 * The constructor takes the scheduler and the audio engine and starts two timers; init() then
 * fills the clock, the tables, the save data and the callbacks. One timer moves the clock on, the
 * other takes the host's answers from the queue and passes them to the listeners, among them the
 * manager itself. Calls from the host's threads reach the settings through the scheduler and a
 * weak pointer to alive_, so work that runs after destruction does nothing. The destructor cuts
 * these ties before it frees what they use.
 */
#include "gridora/app/app_manager.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <utility>

#include "engine2d/media/AudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/time/Scheduler.h"
#include "gridora/host/native_entry.h"
#include "gridora/server/var_list.h"
#include "gridora/service/host_answer_queue.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/ui/ui_sound.h"
#include "gridora/util/envelope.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

using engine2d::FileUtils;
using engine2d::UserDefault;

// Names under which the values are stored on the device. Changing one loses the stored value: the
// getter then falls back to its default.
constexpr const char* kMusicOnKey = "music_on";
constexpr const char* kSoundOnKey = "snd_on";
constexpr const char* kAgreeKey = "agree";
constexpr const char* kCloudResetKey = "clorest";
constexpr const char* kReviewClickedKey = "reviewclick";
constexpr const char* kYoutubeShowKey = "ytbshwn";
constexpr const char* kReviewPlayCountKey = "reviewplay";
constexpr const char* kPlayCountKey = "plcnt";
// The achievement's index follows in decimal, so index 3 is stored under USERACHIV3.
constexpr std::string_view kAchievementKeyPrefix = "USERACHIV";

// Written after each name in the list of downloaded pictures, the last one included, so a new
// entry can be appended without looking at the old ones.
constexpr char kListSeparator = ',';

UserDefault& settings() {
    return *UserDefault::getInstance();
}

// One row of the language choice: a language that starts with code reads its texts from file.
struct TextTable {
    std::string_view code;
    std::string_view file;
};

constexpr std::string_view kEnglishTexts = "raw/string_e.xml";
constexpr std::string_view kSimplifiedChineseTexts = "raw/string_zh_cn.xml";
constexpr std::string_view kTraditionalChineseTexts = "raw/string_zh.xml";
// Matching ignores case but not the separator, which is why Hong Kong is listed with an underscore
// and with a hyphen.
constexpr std::array<std::string_view, 4> kTraditionalChineseCodes{"zh_TW", "zh_HK", "zh-hant",
                                                                   "zh-hk"};
// No code here is the start of another, so the order of the rows does not matter. A longer code
// such as "pt_BR" would have to stand before "pt" to be found.
constexpr std::array<TextTable, 11> kOtherTextTables{{{"es", "raw/string_es.xml"},
                                                      {"ru", "raw/string_ru.xml"},
                                                      {"pt", "raw/string_pt.xml"},
                                                      {"de", "raw/string_de.xml"},
                                                      {"fr", "raw/string_fr.xml"},
                                                      {"it", "raw/string_it.xml"},
                                                      {"th", "raw/string_th.xml"},
                                                      {"in", "raw/string_in.xml"},
                                                      {"vi", "raw/string_vi.xml"},
                                                      {"hi", "raw/string_hi.xml"},
                                                      {"tr", "raw/string_tr.xml"}}};

// Expects a language that already starts with "zh". Simplified is also the fallback: "zh_TW" gives
// raw/string_zh.xml, while a bare "zh" matches no row and gives raw/string_zh_cn.xml.
std::string_view chineseTextTable(std::string_view language) {
    if (ztutils::istartsWith(language, "zh_CN")) {
        return kSimplifiedChineseTexts;
    }
    for (std::string_view code : kTraditionalChineseCodes) {
        if (ztutils::istartsWith(language, code)) {
            return kTraditionalChineseTexts;
        }
    }
    return kSimplifiedChineseTexts;
}

// Preloading, playing and unloading all build the path here, so the three name the same file.
std::string soundPath(const engine2d::Value& file) {
    return std::string(kSoundFolder) + file.asString();
}

// A recorded picture name must name a file inside the writable folder other than the
// library's own, and must not hold the list's separator, which would split it into other names
// when the list is read back.
bool isDownloadedImageName(std::string_view name) {
    // A zero byte would end the name early in a C file call, and the file touched would then
    // differ from the name checked here.
    if (name.empty() || name.find(kListSeparator) != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::filesystem::path path(name);
    if (path.is_absolute()) {
        return false;
    }
    // Resolves the dots in the text alone, without looking at the disk: "a/../b.png" becomes
    // "b.png" and passes, "a/../../b.png" becomes "../b.png" and is refused. A name that ends in a
    // slash has an empty filename and is refused too.
    const std::filesystem::path normal = path.lexically_normal();
    return !normal.empty() && normal != "." && *normal.begin() != ".." &&
           !normal.filename().empty() && !isLibraryFileName(normal.string());
}

// A static inside a function is built at its first use, so the slot is ready whichever static
// object asks for it first.
engine2d::RefPtr<AppManager>& sharedSlot() {
    static engine2d::RefPtr<AppManager> manager;
    return manager;
}
// Tells "not made yet" from "already let go": the slot is empty in both cases, but only the first
// may make a manager.
bool g_sharedPurged = false;
AppManager::SceneMaker g_titleSceneMaker = nullptr;

constexpr float kInvitationSlideSeconds = 0.5F;

}  // namespace

// The Chinese variants need a second step, so they are settled before the plain table is searched.
// "pt_BR" reaches the row "pt" and gives raw/string_pt.xml; a language with no row gives the
// English table.
std::string_view textTableFileForLanguage(std::string_view language) {
    if (ztutils::istartsWith(language, "ko")) {
        return "raw/string_k.xml";
    }
    if (ztutils::istartsWith(language, "ja")) {
        return "raw/string_j.xml";
    }
    if (ztutils::istartsWith(language, "zh")) {
        return chineseTextTable(language);
    }
    for (const TextTable& table : kOtherTextTables) {
        if (ztutils::istartsWith(language, table.code)) {
            return table.file;
        }
    }
    return kEnglishTexts;
}

// Singleton.

AppManager* AppManager::sharedAppManager() {
    engine2d::RefPtr<AppManager>& slot = sharedSlot();
    if (!slot && !g_sharedPurged) {
        // The slot is filled only after create() has run init() to its end. Code called from
        // init() must not ask for the shared manager: it would find the slot empty and start
        // making another one.
        slot = create();
    }
    return slot.get();
}

// The comparison matters when scenes change: a layer that goes after its successor has registered
// must not clear the successor's entry. Only the shared manager is looked at, not one made by
// create() alone.
void AppManager::forgetMainLayer(const ZtLayer* layer) {
    if (AppManager* manager = sharedAppManager();
        manager != nullptr && manager->mainLayer_ == layer) {
        manager->mainLayer_ = nullptr;
    }
}

void AppManager::purgeSharedAppManager() {
    // Set before the release, so that a call to sharedAppManager() made during the destruction
    // cannot make a new manager.
    g_sharedPurged = true;
    sharedSlot().reset();
}

void AppManager::restartSharedAppManager() {
    purgeSharedAppManager();
    g_sharedPurged = false;
}

void AppManager::setTitleSceneMaker(SceneMaker maker) {
    g_titleSceneMaker = maker;
}

engine2d::Scene* AppManager::newTitleScene() {
    return g_titleSceneMaker != nullptr ? g_titleSceneMaker() : nullptr;
}

engine2d::RefPtr<AppManager> AppManager::create() {
    engine2d::RefPtr<AppManager> manager = engine2d::adoptRef(new AppManager());
    // Runs while the reference is already held, so code that takes and drops a reference during
    // init() does not destroy the manager.
    manager->init();
    return manager;
}

// Construction, init and destruction.

AppManager::AppManager()
    : records_(myInfo, oppInfo, saveData_, *VarList::getInstance(),
               // What the host set last: its write to the store may still wait for this thread.
               {.cloudReset = [this] { return cloudReset_.load(); },
                .saveRecord = [this] { saveSaveData(); }}),
      achievements_(saveData_, myInfo, [this](int index) { setAchivRegistered(index, true); }),
      alive_(std::make_shared<AppManager*>(this)) {
    // Made before any manager, the queue also outlives one that a static object releases.
    service::hostAnswerQueue();
    // The library's own files live where the engine keeps its writable files.
    ztutils::setWritablePath(FileUtils::getInstance()->getWritablePath());

    // Kept because the destructor needs it to take both timers off again.
    scheduler_ = engine2d::Director::getInstance()->getScheduler();
    scheduler_->schedule(&AppManager::tickClock, this, kClockInterval,
                         engine2d::Scheduler::REPEAT_FOREVER, 0.0F, false);
    scheduler_->schedule(&AppManager::pumpHostAnswers, this, kPumpInterval,
                         engine2d::Scheduler::REPEAT_FOREVER, 0.0F, false);

    audio_ = engine2d::AudioEngine::getInstance();
}

// The order of the steps counts: the variables are initialised before loadStringData() asks them
// for the language, and the save data is loaded before its counts are copied.
void AppManager::init() {
    holdHostAnswers = false;
    // The clock takes seconds and keeps milliseconds: a wall clock of 1'700'000'000 becomes
    // 1'700'032'400 with the offset and is stored as 1'700'032'400'000.
    setSvrTimeMs(static_cast<int64_t>(std::time(nullptr)) + kClockOffsetSeconds);
    VarList::getInstance()->setInitVar();

    listeners_.add(this);

    loadSoundEffects();
    loadStringData();

    ztutils::srand();

    loggedIn = false;
    invitedAtLogin = false;
    invitationPending = false;
    titleActive = false;
    inPlayScene = false;
    inConsentScene = false;

    loadSaveData();
    // The counts live twice, in the save data and in myInfo. Copied before the load, they would be
    // the values from before the file was read.
    myInfo.win = saveData_.getWin();
    myInfo.draw = saveData_.getDraw();
    myInfo.lose = saveData_.getLose();

    // Each new manager starts with this setting on, whatever the previous run stored.
    setYoutubeShowOn(true);

    // Has to come before the receivers are connected. Otherwise a host thread could read the value
    // before it is loaded, or see the one it has just set replaced by the stored one.
    cloudReset_ = getCloudRest();
    connectNativeReceivers();
    // This callback, the download recorder and onGift hold a plain this, so the destructor must
    // clear them while the members they use still exist.
    setUiSoundEffectPlayer([this](const std::string& name) { playSoundEffect(name); });
    ImageDownloader::setDownloadRecorder(
        [this](const std::string& name) { addDownImgFiles(name); });
    VarList& vars = *VarList::getInstance();
    vars.onGift = [this](int32_t index) { receiveGift(index); };
    vars.onNoticeImage = [](const std::string& url, const std::string& fileName) {
        ImageDownloader::SendHttpRequest(url, nullptr, fileName);
    };
}

AppManager::~AppManager() {
    // First, so that no host call reaches a manager on its way out.
    disconnectNativeReceivers();
    setUiSoundEffectPlayer(nullptr);
    // From here on lock() fails in work already waiting for the engine's thread and in HTTP
    // answers still under way, so neither reaches a manager that is being taken apart.
    alive_.reset();

    VarList& vars = *VarList::getInstance();
    vars.onGift = nullptr;
    vars.onNoticeImage = nullptr;
    // No download may keep a picture once the list of those to delete has been read.
    ImageDownloader::setDownloadRecorder(nullptr);
    ImageDownloader::destroy();
    ImageNotificationCenter::purgeInstance();
    deleteDownloadedImages();
    // Reads the file names from effects_, so it must run before that table is dropped below.
    unloadSoundEffects();
    listeners_.remove(this);
    effects_.reset();
    effectLoaded_.clear();
    texts_.reset();
    // Both timers call the manager through a bare pointer. Left scheduled, they would call an
    // object that no longer exists.
    scheduler_->unschedule(&AppManager::tickClock, this);
    scheduler_->unschedule(&AppManager::pumpHostAnswers, this);
    // Drops the answers not handed out yet, so that a manager made later in the same process does
    // not receive them.
    service::hostAnswerQueue().clear();
}

// Host calls arrive on other threads, and the work they hand over may run much later. It therefore
// carries a weak pointer to alive_ instead of the manager itself.
void AppManager::connectNativeReceivers() {
    const std::weak_ptr<AppManager*> self = alive_;
    engine2d::Scheduler* scheduler = scheduler_;
    // The settings store belongs to the engine's thread: host calls hand their writes over.
    auto onEngineThread = [self, scheduler](std::function<void(AppManager&)> work) {
        scheduler->runOnMainThread([self, work = std::move(work)] {
            // Tested when the work runs, not when the host called, because the manager may have
            // gone in between.
            if (const std::shared_ptr<AppManager*> alive = self.lock()) {
                work(**alive);
            }
        });
    };

    host::NativeReceivers& receivers = host::nativeReceivers();
    receivers.setSoundMute.set([onEngineThread](bool mute) {
        onEngineThread([mute](AppManager& manager) {
            // One switch sets both settings: mute true stores music and sound as off, mute false
            // stores both as on, even if the player had turned only one of them off.
            manager.setMusicOn(!mute);
            manager.setSoundOn(!mute);
        });
    });
    // The host may ask right after it set: it hears the value it set, the store follows.
    receivers.setCloudReset.set([this, onEngineThread](bool reset) {
        cloudReset_ = reset;
        onEngineThread([reset](AppManager& manager) { manager.setCloudRest(reset); });
    });
    receivers.getCloudReset.set([this] { return cloudReset_.load(); });
}

// Has to name each receiver that connectNativeReceivers() sets; one left out would keep its
// captured pointer after the manager has gone.
void AppManager::disconnectNativeReceivers() {
    host::NativeReceivers& receivers = host::nativeReceivers();
    receivers.setSoundMute.clear();
    receivers.setCloudReset.clear();
    receivers.getCloudReset.clear();
}

// Settings.

bool AppManager::getMusicOn() const {
    // The second argument is the answer while nothing is stored yet: on for music and sound, false
    // or 0 for the other settings below.
    return settings().getBoolForKey(kMusicOnKey, true);
}
void AppManager::setMusicOn(bool on) {
    // Only stores the setting; audio_ is not told, so music that is playing is not stopped here.
    settings().setBoolForKey(kMusicOnKey, on);
}
bool AppManager::getSoundOn() const {
    return settings().getBoolForKey(kSoundOnKey, true);
}
void AppManager::setSoundOn(bool on) {
    settings().setBoolForKey(kSoundOnKey, on);
}
bool AppManager::getAgree() const {
    return settings().getBoolForKey(kAgreeKey, false);
}
void AppManager::setAgree(bool agreed) {
    settings().setBoolForKey(kAgreeKey, agreed);
}
bool AppManager::getCloudRest() const {
    return settings().getBoolForKey(kCloudResetKey, false);
}
void AppManager::setCloudRest(bool reset) {
    settings().setBoolForKey(kCloudResetKey, reset);
    // The host's threads read this copy, not the store. Without this line they would still get the
    // old value after a gift has set the reset.
    cloudReset_ = reset;
}
bool AppManager::getReviewClicked() const {
    return settings().getBoolForKey(kReviewClickedKey, false);
}
void AppManager::setReviewClicked(bool clicked) {
    settings().setBoolForKey(kReviewClickedKey, clicked);
}
bool AppManager::getYoutubeShowOn() const {
    return settings().getBoolForKey(kYoutubeShowKey, false);
}
void AppManager::setYoutubeShowOn(bool on) {
    settings().setBoolForKey(kYoutubeShowKey, on);
}
int32_t AppManager::getReviewPlayCnt() const {
    return settings().getIntegerForKey(kReviewPlayCountKey, 0);
}
void AppManager::setReviewPlayCnt(int32_t count) {
    settings().setIntegerForKey(kReviewPlayCountKey, count);
}
int32_t AppManager::getPlayCnt() const {
    return settings().getIntegerForKey(kPlayCountKey, 0);
}
void AppManager::setPlayCnt(int32_t count) {
    settings().setIntegerForKey(kPlayCountKey, count);
}
bool AppManager::getAchivRegistered(int index) const {
    return settings().getBoolForKey(std::string(kAchievementKeyPrefix) + std::to_string(index),
                                    false);
}
void AppManager::setAchivRegistered(int index, bool registered) {
    settings().setBoolForKey(std::string(kAchievementKeyPrefix) + std::to_string(index),
                             registered);
}

// Sound effects.

void AppManager::loadSoundEffects() {
    if (effects_) {
        return;
    }
    effects_ = FileUtils::getInstance()->getValueMapFromFile(std::string(kSoundEffectTableFile));
    for (const auto& [name, file] : *effects_) {
        audio_->preloadEffect(soundPath(file));
        // playSoundEffect() plays only names marked here, so an effect has to be preloaded before
        // it can be heard.
        effectLoaded_[name] = true;
    }
}

void AppManager::unloadSoundEffects() {
    if (!effects_) {
        return;
    }
    for (const auto& [name, file] : *effects_) {
        // The name stays in the map as false, which makes playSoundEffect() return 0 for it.
        effectLoaded_[name] = false;
        audio_->unloadEffect(soundPath(file));
    }
}

unsigned int AppManager::playSoundEffect(const std::string& name) {
    const auto loaded = effectLoaded_.find(name);
    if (loaded == effectLoaded_.end() || !loaded->second || !effects_) {
        return 0;
    }
    const auto file = effects_->find(name);
    if (file == effects_->end()) {
        return 0;
    }
    const std::string path = soundPath(file->second);
    // Read at each call, so turning the sound off holds from the next effect on; one already
    // playing is not cut short.
    if (!getSoundOn()) {
        return 0;
    }
    return audio_->playEffect(path, false, 1.0F, 0.0F, 1.0F);
}

void AppManager::stopSoundEffect(unsigned int id) {
    audio_->stopEffect(id);
}

void AppManager::soundResume() {
    audio_->resumeBackgroundMusic();
}

// Texts.

void AppManager::loadStringData() {
    // The table is read once for each manager. A language that changes later shows only in the
    // texts of the next one.
    if (texts_) {
        return;
    }
    const std::string language = VarList::getInstance()->getSVR_VAR_Language();
    texts_ = FileUtils::getInstance()->getValueMapFromFile(
        std::string(textTableFileForLanguage(language)));
}

std::string AppManager::getstringDataStr(const std::string& key) const {
    if (!texts_) {
        return {};
    }
    const auto text = texts_->find(key);
    // A missing key and a key with an empty text give the same result; callers cannot tell them
    // apart.
    return text == texts_->end() ? std::string() : text->second.asString();
}

// Clock.

void AppManager::setSvrTimeMs(int64_t seconds) {
    svrTimeMs = seconds * 1000;
}

void AppManager::tickClock(float dt) {
    // The cast keeps whole milliseconds: a dt of 1/60 s adds 16.
    svrTimeMs += static_cast<int64_t>(dt * 1000.0F);
}

// Downloaded pictures.

void AppManager::addDownImgFiles(const std::string& name) {
    if (!isDownloadedImageName(name)) {
        return;
    }
    std::size_t length = 0;
    // Null when there is no list yet; the new entry then becomes the whole file.
    const std::unique_ptr<unsigned char[]> old =
        ztutils::loadFile(kDownloadListFileName, "rb", length);
    std::string entry = name + kListSeparator;
    // The entry is masked alone and appended to masked bytes, while deleteDownloadedImages()
    // unmasks the joined list in one go. This needs a mask that treats a byte alike at any
    // position and undoes itself when applied twice.
    maskBytes(entry);
    std::string list;
    if (old) {
        list.assign(reinterpret_cast<const char*>(old.get()), length);
    }
    list += entry;
    // Writes the whole list again. Names are not checked for duplicates: a picture recorded twice
    // is simply removed twice, and the second removal finds nothing.
    ztutils::saveFile(kDownloadListFileName, list.data(), list.size());
}

void AppManager::deleteDownloadedImages() {
    std::size_t length = 0;
    const std::unique_ptr<unsigned char[]> bytes =
        ztutils::loadFile(kDownloadListFileName, "rb", length);
    const std::string folder = ztutils::getWritablePath();
    if (bytes) {
        std::string list(reinterpret_cast<const char*>(bytes.get()), length);
        maskBytes(list);
        // The list ends with a separator, so the split may yield an empty last piece; the name
        // check refuses it.
        for (const std::string& name : ztutils::split(list, std::string_view(&kListSeparator, 1))) {
            // The list is a file like any other: a name that leaves the folder is not followed.
            if (isDownloadedImageName(name)) {
                FileUtils::removeFile(folder + name);
            }
        }
    }
    // The list goes after the pictures it names, so the next run starts a new one. With an empty
    // folder the path would be relative to the working directory.
    if (!folder.empty()) {
        FileUtils::removeFile(folder + std::string(kDownloadListFileName));
    }
}

// Save data and the server's envelope.

bool AppManager::saveSaveData() {
    // The namespace is spelled out because the member hides the free function of the same name;
    // without it the call would name the member itself. The three functions below do the same.
    return gridora::saveSaveData(saveData_);
}

bool AppManager::loadSaveData() {
    return gridora::loadSaveData(saveData_);
}

std::string AppManager::makeJsonData(const Json::Value& value) {
    return gridora::makeJsonData(value);
}

std::string AppManager::decriptJsonData(std::string_view envelope) {
    return gridora::decriptJsonData(envelope);
}

// Game service.

void AppManager::pumpHostAnswers(float /*dt*/) {
    if (holdHostAnswers) {
        return;
    }
    // A listener may release the manager while it handles the answer.
    const engine2d::RefPtr<AppManager> keepAlive(this);
    service::hostAnswerQueue().pumpOne(
        [this](const std::string& text) { ZtPlayGameMessageEnd(text); });
}

void AppManager::ZtPlayGameMessageEnd(const std::string& text) {
    service::dispatchHostAnswer(text, listeners_, loggedIn);
}

void AppManager::addZtPlayGameListener(ZtPlayGameListener* listener) {
    listeners_.add(listener);
}

void AppManager::removeZtPlayGameListener(ZtPlayGameListener* listener) {
    listeners_.remove(listener);
}

const std::vector<ZtPlayGameListener*>& AppManager::getZtPlayGameListener() const {
    return listeners_.listeners();
}

void AppManager::sendMyWinLose() {
    records_.sendMyWinLose();
}

void AppManager::setMyWinLose() {
    records_.setMyWinLose();
}

void AppManager::onLoginInvited() {
    invitedAtLogin = true;
}

void AppManager::onInvited() {
    // Set before any return, so the invitation is kept whichever scene is showing.
    invitationPending = true;
    engine2d::Director* director = engine2d::Director::getInstance();
    // With no running scene there is nothing to slide away from; the flag alone then carries the
    // invitation.
    if (titleActive || inPlayScene || inConsentScene || director->getRunningScene() == nullptr) {
        return;
    }
    // While no maker has been handed in, the present scene stays and the invitation remains
    // pending.
    if (engine2d::Scene* title = newTitleScene()) {
        director->replaceScene(
            engine2d::TransitionSlideInR::create(kInvitationSlideSeconds, title));
    }
}

void AppManager::onMessage(std::string text) {
    records_.onMessage(text);
}

void AppManager::onSetData(std::string text) {
    records_.onSetData(text);
}

}  // namespace gridora
