#include "engine2d/platform/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace engine2d {

struct HttpClient::Transfer {
    HttpRequest request;
    HttpResponse response;
    std::size_t maxBodySize = 0;
    std::string caFile;
    bool bodyTooLarge = false;
    std::size_t headerBytes = 0;
    bool headersTooLarge = false;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }

    // Appends to the body while it stays within the cap; past it the transfer is aborted.
    static size_t collectBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        if (self->response.body.size() + bytes > self->maxBodySize) {
            self->bodyTooLarge = true;
            return 0;
        }
        self->response.body.append(data, bytes);
        return bytes;
    }

    // Counts every header line, those of redirects too; past the cap the transfer is aborted.
    static size_t countHeader(char*, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        self->headerBytes += bytes;
        if (self->headerBytes > kMaxHeaderSize) {
            self->headersTooLarge = true;
            return 0;
        }
        return bytes;
    }

    // A POST is never sent on: the body and headers meant for one server would go wherever its
    // answer points. A GET follows, but from https only to https.
    void setRedirects() {
        if (request.type == HttpRequest::Type::Post) {
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            return;
        }
        const bool secure = curl_strnequal(request.url.c_str(), "https:", 6) != 0;
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    }

    bool prepare(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds totalTimeout) {
        easy = curl_easy_init();
        if (easy == nullptr) {
            return false;
        }
        for (const std::string& line : request.headers) {
            headers = curl_slist_append(headers, line.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        setRedirects();
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connectTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBodySize));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::collectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::countHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (!caFile.empty()) {
            curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        }
        if (request.type == HttpRequest::Type::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.body.size()));
        }
        return true;
    }

    void complete(CURLcode result) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.responseCode = static_cast<int>(code);
        response.tag = request.tag;
        if (result == CURLE_OK) {
            response.succeeded = code >= 200 && code < 300;
            if (!response.succeeded) {
                response.error = "HTTP status " + std::to_string(code);
            }
            return;
        }
        response.body.clear();
        if (headersTooLarge) {
            response.error = "response headers exceed " + std::to_string(kMaxHeaderSize) + " bytes";
        } else if (bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "response body exceeds " + std::to_string(maxBodySize) + " bytes";
        } else {
            response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        }
    }
};

namespace {

HttpClient::Dispatcher& sharedDispatcher() {
    static HttpClient::Dispatcher dispatcher;
    return dispatcher;
}

std::unique_ptr<HttpClient>& instanceSlot() {
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

CURLM* initMulti() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return curl_multi_init();
}

}  // namespace

void HttpClient::setSharedDispatcher(Dispatcher dispatcher) {
    sharedDispatcher() = std::move(dispatcher);
}

HttpClient* HttpClient::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<HttpClient>(sharedDispatcher());
    }
    return slot.get();
}

void HttpClient::destroyInstance() {
    instanceSlot().reset();
}

HttpClient::HttpClient(Dispatcher dispatcher)
    : dispatcher_(std::move(dispatcher)), multi_(initMulti()), worker_([this] { run(); }) {}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::send(HttpRequest request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->maxBodySize = maxBodySize_;
    {
        std::lock_guard lock(mutex_);
        transfer->caFile = caFile_;
    }
    if (!transfer->prepare(connectTimeout_, totalTimeout_)) {
        transfer->response.tag = transfer->request.tag;
        transfer->response.error = "cannot create a transfer";
        finish(*transfer);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(transfer));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpClient::setSSLVerification(const std::string& caFile) {
    std::lock_guard lock(mutex_);
    caFile_ = caFile;
}

void HttpClient::finish(Transfer& transfer) {
    if (!dispatcher_) {
        return;  // nowhere to deliver
    }
    dispatcher_(
        [callback = std::move(transfer.request.callback), response = std::move(transfer.response)] {
            if (callback) {
                callback(response);
            }
        });
}

void HttpClient::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> running;
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            for (auto& transfer : queued_) {
                curl_multi_add_handle(multi, transfer->easy);
                running.push_back(std::move(transfer));
            }
            queued_.clear();
        }
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            Transfer* done = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &done);
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, done->easy);
            done->complete(result);
            finish(*done);
            std::erase_if(running, [done](const auto& t) { return t.get() == done; });
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& transfer : running) {
        curl_multi_remove_handle(multi, transfer->easy);
    }
}

}  // namespace engine2d
