// The queue against a plain model of its rule: each byte pushes one of eight texts, pumps, or
// pumps with a push during the dispatch; the answers dispatched and the queue's size must match.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gridora/service/host_answer_queue.h"

namespace {

struct Model {
    std::vector<std::string> texts;

    // Returns the dispatched text, or empty when nothing waited.
    std::string pump(const std::string* pushedDuringDispatch) {
        if (texts.empty()) {
            return {};
        }
        std::string front = texts.front();
        texts.erase(texts.begin());
        if (pushedDuringDispatch != nullptr) {
            texts.push_back(*pushedDuringDispatch);
        }
        std::erase(texts, front);
        return front;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    gridora::service::HostAnswerQueue queue;
    Model model;
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        const std::string text = "answer " + std::to_string(op & 7);
        if ((op & 0xC0) == 0) {
            queue.push(text);
            model.texts.push_back(text);
            continue;
        }
        const bool pushDuring = (op & 0xC0) == 0xC0;
        std::string dispatched;
        const bool pumped = queue.pumpOne([&](const std::string& t) {
            dispatched = t;
            if (pushDuring) {
                queue.push(text);
            }
        });
        const std::string expected = model.pump(pushDuring ? &text : nullptr);
        if (pumped != !expected.empty() || dispatched != expected ||
            queue.size() != model.texts.size()) {
            std::abort();
        }
    }
    return 0;
}
