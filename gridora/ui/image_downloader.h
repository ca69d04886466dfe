#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine2d/base/Ref.h"
#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/NotificationCenter.h"
#include "gridora/server/download_name.h"

namespace engine2d {
class Node;
class Sprite;
struct HttpResponse;
}  // namespace engine2d

namespace gridora {

// Where a downloaded picture goes in its node. The node is not owned: it is forgotten (null)
// as soon as the node is destroyed, so that nothing is ever placed into a node that has gone.
class imgstruct : public engine2d::Ref {
public:
    static imgstruct* create();

    std::string fileName;
    std::string observerKey;
    engine2d::Node* target = nullptr;
    bool place = false;
    float x = 0;
    float y = 0;
    float anchorX = 0;
    float anchorY = 0;
    // Below 0: the picture keeps its own size in that direction.
    float width = -1;
    float height = -1;

private:
    imgstruct() = default;
};

// Fetches a picture from a web address into kDownloadFolder of the writable folder and, when
// given a node, puts it there as soon as it has arrived. A picture already downloaded is used at
// once, without a request. A body is kept only when it decodes as a picture, so an error page or
// a cut-off transfer is never taken for a picture later. File names must be what
// safeDownloadName gives; others are refused. Main thread only.
class ImageDownloader : public engine2d::Ref {
public:
    // Told the name (under the writable folder, kDownloadFolder included) of each picture kept
    // by a placing download, to delete it when the application ends. The application manager
    // sets it while it lives.
    using DownloadRecorder = std::function<void(const std::string& name)>;
    static void setDownloadRecorder(DownloadRecorder recorder);

    // Makes the list of running downloads if it does not exist.
    static void initialisation();
    // Forgets every running download (their answers are then dropped) and deletes the list.
    static void destroy();

    // The download with placement: the picture scaled to width x height (a side below 0 keeps
    // its own size), at (x, y) with the given anchor when place is set, else anchored (0, 0) at
    // the node's origin. Null when nothing was requested: an empty or refused address or name,
    // or a picture that is already there (placed at once).
    static ImageDownloader* SendHttpRequest(const std::string& address, engine2d::Node* node,
                                            const std::string& fileName, float width, float height,
                                            bool place, float x, float y, float anchorX,
                                            float anchorY);
    // The same with the node's content size (-1 x -1 without a node), not placed.
    static ImageDownloader* SendHttpRequest(const std::string& address, engine2d::Node* node,
                                            const std::string& fileName);
    // A plain download: requested only when the file is not there yet; its name is not recorded
    // for deletion. Null when nothing was requested.
    static ImageDownloader* SendHttpRequestdown(const std::string& address,
                                                const std::string& fileName);

    // Running downloads keep their files but place nothing.
    static void setNowArrayNoAvailable();
    static void setNowArrayNoAvailableObject(ImageDownloader* downloader);

    // The full path a picture of that name is kept at; empty for a refused name.
    static std::string downloadedFilePath(const std::string& fileName);
    // Whether a picture of that name has been kept.
    static bool isDownloaded(const std::string& fileName);
    static std::size_t runningCount();

    const std::string& getObserverKey() const { return observerKey_; }
    // The node the picture goes to; null without one, once detached or once it has gone.
    engine2d::Node* getTarget() const;
    imgstruct* getRecord() const { return record_.get(); }

    ~ImageDownloader() override;
    ImageDownloader(const ImageDownloader&) = delete;
    ImageDownloader& operator=(const ImageDownloader&) = delete;

private:
    ImageDownloader() = default;

    static ImageDownloader* start(const std::string& address, const std::string& fileName,
                                  bool recorded, imgstruct* record);
    static void HttpRequestComplete(uint64_t id, const engine2d::HttpResponse& response);
    void detach();

    uint64_t id_ = 0;
    std::string fileName_;
    // Placing downloads have their file names recorded; plain ones do not.
    bool recorded_ = false;
    std::string observerKey_;
    engine2d::RefPtr<imgstruct> record_;
    // The child of the target that forgets it when the target goes; null once detached.
    engine2d::Node* watch_ = nullptr;
};

// Connects a finished download with the node waiting for it: each placing request registers an
// observer under a fresh key ("0", "1", ...) and the download's completion posts that key with
// its imgstruct. Main thread only.
class ImageNotificationCenter {
public:
    static ImageNotificationCenter* getInstance();
    static void purgeInstance();

    ImageNotificationCenter() = default;
    ImageNotificationCenter(const ImageNotificationCenter&) = delete;
    ImageNotificationCenter& operator=(const ImageNotificationCenter&) = delete;

    // Registers imageLoaded under a fresh key and returns the key; the placement travels in the
    // posted imgstruct, so the other arguments only describe the request.
    std::string addObserver(const std::string& name, engine2d::Node* node, float width,
                            float height, bool place, float x, float y, float anchorX,
                            float anchorY);
    void removeObserver(const std::string& key);
    bool hasObserver(const std::string& key) const;
    void postNotification(const std::string& key, engine2d::Ref* object);
    void postNotification(const std::string& key);

    // A sprite of the kept picture of that name; null when there is none or it does not decode.
    static engine2d::Sprite* getSpriteFromWriteablePath(const std::string& fileName);
    // Places the picture of an imgstruct and removes its observer.
    void imageLoaded(engine2d::Ref* record);

    // Puts the kept picture into the record's node, when the node is still there.
    static void placePicture(const imgstruct& record);

private:
    engine2d::NotificationCenter center_;
    int32_t nextKey_ = 0;
};

}  // namespace gridora
