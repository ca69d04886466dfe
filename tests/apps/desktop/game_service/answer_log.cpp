/*
 * Collects what a game service delivers and lets a test block until an expected item arrives. An
 * outlet hands each text to add, which stores it under the mutex and wakes the waiters; waitFor
 * scans what is stored, then sleeps until the next add or the end of patience. AnswerLog marks
 * single answers as taken, so waits can pick them out of order, while TextLog keeps one position
 * that only moves forward.
 */
#include "tests/apps/desktop/game_service/answer_log.h"

#include <algorithm>

#include "gridora/util/json_text.h"

namespace gridora::desktop::game_service::testing {

bool Answer::isRoomEvent(std::string_view name) const {
    return command == "onsetdata" && json::stringMember(payload, "setdatacom") == name;
}

bool Answer::isPeerMessage(std::string_view name) const {
    return command == "onmessage" && json::stringMember(payload, "command") == name;
}

AnswerTest command(std::string name, std::string code) {
    return [name = std::move(name), code = std::move(code)](const Answer& answer) {
        return answer.command == name && (code.empty() || answer.code == code);
    };
}

AnswerTest roomEvent(std::string name) {
    return [name = std::move(name)](const Answer& answer) { return answer.isRoomEvent(name); };
}

AnswerTest peerMessage(std::string name) {
    return [name = std::move(name)](const Answer& answer) { return answer.isPeerMessage(name); };
}

// Text that is not JSON is still stored, as an answer with empty members, so the size of all()
// counts each delivery.
void AnswerLog::add(std::string_view text) {
    Json::Value value;
    Answer answer;
    if (json::parse(text, value)) {
        answer.command = json::stringMember(value, "command");
        answer.code = json::stringMember(value, "ret_code");
        answer.message = json::stringMember(value, "ret_msg");
        json::parse(answer.message, answer.payload);
    }
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
    taken_.push_back(false);
    added_.notify_all();
}

// The function keeps a plain pointer to this log, so the log must outlive the service that calls
// it.
std::function<void(std::string)> AnswerLog::outlet() {
    return [this](const std::string& text) { add(text); };
}

std::optional<Answer> AnswerLog::waitFor(const AnswerTest& test, std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    std::optional<Answer> found;
    // The condition is checked before the first sleep, so an answer delivered before the call
    // counts too. It runs with mutex_ held, so test must not call back into this log.
    added_.wait_for(lock, patience, [&] {
        for (std::size_t i = 0; i < answers_.size(); ++i) {
            if (!taken_[i] && test(answers_[i])) {
                taken_[i] = true;
                found = answers_[i];
                return true;
            }
        }
        return false;
    });
    return found;
}

std::vector<Answer> AnswerLog::all() const {
    std::lock_guard lock(mutex_);
    return answers_;
}

// Counts answers that a wait has already taken as well.
std::size_t AnswerLog::count(const AnswerTest& test) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::ranges::count_if(answers_, test));
}

void TextLog::add(std::string text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(std::move(text));
    added_.notify_all();
}

std::function<void(std::string)> TextLog::outlet() {
    return [this](std::string text) { add(std::move(text)); };
}

std::optional<std::string> TextLog::waitFor(std::string_view part, std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    added_.wait_for(lock, patience, [&] {
        // Texts passed over are not looked at again: with "a" and "b" stored, a wait for "b"
        // leaves taken_ at 2, and a later wait for "a" finds nothing.
        for (; taken_ < texts_.size(); ++taken_) {
            if (texts_[taken_].find(part) != std::string::npos) {
                found = texts_[taken_++];
                return true;
            }
        }
        return false;
    });
    return found;
}

}  // namespace gridora::desktop::game_service::testing
