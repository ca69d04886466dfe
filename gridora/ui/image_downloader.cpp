#include "gridora/ui/image_downloader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine2d/media/Image.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/scene/Node.h"
#include "engine2d/scene/Sprite.h"

namespace gridora {

namespace {

using engine2d::FileUtils;
using engine2d::RefPtr;

using DownloadList = std::vector<RefPtr<ImageDownloader>>;

std::unique_ptr<DownloadList> s_imageDownLoaderArray;
uint64_t g_nextDownloadId = 1;

ImageDownloader::DownloadRecorder& recorder() {
    static ImageDownloader::DownloadRecorder installed;
    return installed;
}

DownloadList& runningDownloads() {
    ImageDownloader::initialisation();
    return *s_imageDownLoaderArray;
}

bool isSafeFileName(const std::string& fileName) {
    return !fileName.empty() && safeDownloadName(fileName) == fileName;
}

std::string downloadFolder() {
    return FileUtils::getInstance()->getWritablePath() + std::string(kDownloadFolder);
}

// The body becomes the kept picture only once it has decoded as one; an older picture of the
// same name stays until then.
bool keepPicture(const std::string& fileName, const std::string& body) {
    const std::string folder = downloadFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string kept = folder + fileName;
    // "," never appears in a kept name, so the part file is nobody's picture.
    const std::string part = kept + ",part";
    if (!FileUtils::writeStringToFile(body, part)) {
        return false;
    }
    if (engine2d::Image::load(part).empty() || std::rename(part.c_str(), kept.c_str()) != 0) {
        FileUtils::removeFile(part);
        return false;
    }
    return true;
}

// A child of a download's target that lives exactly as long as the target does (the target
// holds it), and forgets the target in the picture record when it goes.
class TargetWatch : public engine2d::Node {
public:
    static TargetWatch* create(imgstruct* record) {
        auto* watch = new TargetWatch(record);
        return engine2d::autoreleased(watch, watch->init());
    }
    ~TargetWatch() override {
        if (record_) {
            record_->target = nullptr;
        }
    }
    TargetWatch(const TargetWatch&) = delete;
    TargetWatch& operator=(const TargetWatch&) = delete;

    void forget() { record_ = nullptr; }

private:
    explicit TargetWatch(imgstruct* record) : record_(record) {}

    RefPtr<imgstruct> record_;
};

}  // namespace

imgstruct* imgstruct::create() {
    return engine2d::autoreleased(new imgstruct(), true);
}

// ImageDownloader.

void ImageDownloader::setDownloadRecorder(DownloadRecorder recorder) {
    gridora::recorder() = std::move(recorder);
}

void ImageDownloader::initialisation() {
    if (!s_imageDownLoaderArray) {
        s_imageDownLoaderArray = std::make_unique<DownloadList>();
    }
}

void ImageDownloader::destroy() {
    if (!s_imageDownLoaderArray) {
        return;
    }
    const std::unique_ptr<DownloadList> list = std::move(s_imageDownLoaderArray);
    for (const RefPtr<ImageDownloader>& downloader : *list) {
        if (!downloader->observerKey_.empty()) {
            ImageNotificationCenter::getInstance()->removeObserver(downloader->observerKey_);
        }
        downloader->detach();
    }
}

ImageDownloader::~ImageDownloader() = default;

ImageDownloader* ImageDownloader::SendHttpRequest(const std::string& address, engine2d::Node* node,
                                                  const std::string& fileName, float width,
                                                  float height, bool place, float x, float y,
                                                  float anchorX, float anchorY) {
    if (address.empty() || !isSafeFileName(fileName)) {
        return nullptr;
    }
    RefPtr<imgstruct> record;
    if (node != nullptr) {
        record = imgstruct::create();
        record->fileName = fileName;
        record->target = node;
        record->place = place;
        record->x = x;
        record->y = y;
        record->anchorX = anchorX;
        record->anchorY = anchorY;
        record->width = width;
        record->height = height;
    }
    if (isDownloaded(fileName)) {
        if (record) {
            ImageNotificationCenter::placePicture(*record);
        }
        return nullptr;
    }
    if (record) {
        record->observerKey = ImageNotificationCenter::getInstance()->addObserver(
            fileName, node, width, height, place, x, y, anchorX, anchorY);
    }
    return start(address, fileName, true, record.get());
}

ImageDownloader* ImageDownloader::SendHttpRequest(const std::string& address, engine2d::Node* node,
                                                  const std::string& fileName) {
    const engine2d::Size size = node != nullptr ? node->getContentSize() : engine2d::Size(-1, -1);
    return SendHttpRequest(address, node, fileName, size.width, size.height, false, 0, 0, 0, 0);
}

ImageDownloader* ImageDownloader::SendHttpRequestdown(const std::string& address,
                                                      const std::string& fileName) {
    if (address.empty() || !isSafeFileName(fileName) || isDownloaded(fileName)) {
        return nullptr;
    }
    return start(address, fileName, false, nullptr);
}

ImageDownloader* ImageDownloader::start(const std::string& address, const std::string& fileName,
                                        bool recorded, imgstruct* record) {
    RefPtr<ImageDownloader> downloader = engine2d::adoptRef(new ImageDownloader());
    downloader->id_ = g_nextDownloadId++;
    downloader->fileName_ = fileName;
    downloader->recorded_ = recorded;
    if (record != nullptr) {
        downloader->record_ = record;
        downloader->observerKey_ = record->observerKey;
        auto* watch = TargetWatch::create(record);
        record->target->addChild(watch);
        downloader->watch_ = watch;
    }

    engine2d::HttpRequest request;
    request.type = engine2d::HttpRequest::Type::Get;
    request.url = address;
    request.tag = fileName;
    // The answer finds its downloader by id: one that was destroyed meanwhile is not reached.
    request.callback = [id = downloader->id_](const engine2d::HttpResponse& response) {
        HttpRequestComplete(id, response);
    };
    engine2d::HttpClient::getInstance()->send(std::move(request));
    runningDownloads().push_back(downloader);
    return downloader.get();
}

void ImageDownloader::HttpRequestComplete(uint64_t id, const engine2d::HttpResponse& response) {
    if (!s_imageDownLoaderArray) {
        return;
    }
    DownloadList& list = *s_imageDownLoaderArray;
    const auto entry = std::find_if(
        list.begin(), list.end(), [id](const RefPtr<ImageDownloader>& d) { return d->id_ == id; });
    if (entry == list.end()) {
        return;
    }
    const RefPtr<ImageDownloader> self = *entry;
    list.erase(entry);

    const bool kept = response.succeeded && keepPicture(self->fileName_, response.body);
    if (kept && self->recorded_ && recorder()) {
        recorder()(std::string(kDownloadFolder) + self->fileName_);
    }
    if (self->record_) {
        ImageNotificationCenter* center = ImageNotificationCenter::getInstance();
        if (kept && self->record_->target != nullptr) {
            center->postNotification(self->observerKey_, self->record_.get());
        } else {
            center->removeObserver(self->observerKey_);
        }
    }
    self->detach();
}

void ImageDownloader::detach() {
    if (record_ && record_->target != nullptr && watch_ != nullptr) {
        static_cast<TargetWatch*>(watch_)->forget();
        record_->target->removeChild(watch_);
        record_->target = nullptr;
    }
    watch_ = nullptr;
}

void ImageDownloader::setNowArrayNoAvailable() {
    for (const RefPtr<ImageDownloader>& downloader : runningDownloads()) {
        downloader->detach();
    }
}

void ImageDownloader::setNowArrayNoAvailableObject(ImageDownloader* downloader) {
    for (const RefPtr<ImageDownloader>& listed : runningDownloads()) {
        if (listed.get() == downloader) {
            listed->detach();
        }
    }
}

engine2d::Node* ImageDownloader::getTarget() const {
    return record_ ? record_->target : nullptr;
}

std::string ImageDownloader::downloadedFilePath(const std::string& fileName) {
    return isSafeFileName(fileName) ? downloadFolder() + fileName : std::string();
}

bool ImageDownloader::isDownloaded(const std::string& fileName) {
    const std::string path = downloadedFilePath(fileName);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::size_t ImageDownloader::runningCount() {
    return s_imageDownLoaderArray ? s_imageDownLoaderArray->size() : 0;
}

// ImageNotificationCenter.

namespace {
std::unique_ptr<ImageNotificationCenter> g_notificationCenter;
}  // namespace

ImageNotificationCenter* ImageNotificationCenter::getInstance() {
    if (!g_notificationCenter) {
        g_notificationCenter = std::make_unique<ImageNotificationCenter>();
    }
    return g_notificationCenter.get();
}

void ImageNotificationCenter::purgeInstance() {
    g_notificationCenter.reset();
}

std::string ImageNotificationCenter::addObserver(const std::string& /*name*/,
                                                 engine2d::Node* /*node*/, float /*width*/,
                                                 float /*height*/, bool /*place*/, float /*x*/,
                                                 float /*y*/, float /*anchorX*/,
                                                 float /*anchorY*/) {
    std::string key = std::to_string(nextKey_);
    nextKey_ = nextKey_ == std::numeric_limits<int32_t>::max() ? 0 : nextKey_ + 1;
    center_.addObserver(
        this, [this](engine2d::Ref* object) { imageLoaded(object); }, key);
    return key;
}

void ImageNotificationCenter::removeObserver(const std::string& key) {
    center_.removeObserver(this, key);
}

bool ImageNotificationCenter::hasObserver(const std::string& key) const {
    return center_.hasObserver(this, key);
}

void ImageNotificationCenter::postNotification(const std::string& key, engine2d::Ref* object) {
    center_.postNotification(key, object);
}

void ImageNotificationCenter::postNotification(const std::string& key) {
    center_.postNotification(key);
}

engine2d::Sprite* ImageNotificationCenter::getSpriteFromWriteablePath(const std::string& fileName) {
    const std::string path = ImageDownloader::downloadedFilePath(fileName);
    if (path.empty()) {
        return nullptr;
    }
    engine2d::Image image = engine2d::Image::load(path);
    if (image.empty()) {
        return nullptr;
    }
    return engine2d::Sprite::createWithTexture(
        engine2d::Texture::createWithImage(std::move(image)));
}

void ImageNotificationCenter::imageLoaded(engine2d::Ref* object) {
    auto* record = dynamic_cast<imgstruct*>(object);
    if (record == nullptr) {
        return;
    }
    placePicture(*record);
    removeObserver(record->observerKey);
}

void ImageNotificationCenter::placePicture(const imgstruct& record) {
    if (record.target == nullptr) {
        return;
    }
    engine2d::Sprite* picture = getSpriteFromWriteablePath(record.fileName);
    if (picture == nullptr) {
        return;
    }
    const engine2d::Size size = picture->getContentSize();
    const float scaleX = record.width >= 0 && size.width > 0 ? record.width / size.width : 1.0F;
    const float scaleY = record.height >= 0 && size.height > 0 ? record.height / size.height : 1.0F;
    if (record.place) {
        picture->setAnchorPoint(engine2d::Vec2(record.anchorX, record.anchorY));
        picture->setPosition(engine2d::Vec2(record.x, record.y));
    } else {
        picture->setAnchorPoint(engine2d::Vec2(0, 0));
        picture->setPosition(engine2d::Vec2(0, 0));
    }
    picture->setScale(scaleX, scaleY);
    record.target->addChild(picture);
}

}  // namespace gridora
