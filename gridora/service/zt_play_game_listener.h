#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// The game service's events, fanned out to the objects that care (the application manager,
// the title, the play scenes), all on the engine's thread.
namespace gridora {

class ZtPlayGameListener {
public:
    virtual void onLoginSuccess() {}
    virtual void onLoginFail() {}
    virtual void onLogoutSuccess() {}
    virtual void onLogoutFail() {}
    virtual void onLoginInvited() {}
    virtual void onInvited() {}
    // Each listener gets its own copy of the text, free to keep or change it.
    // NOLINTBEGIN(performance-unnecessary-value-param)
    virtual void onError(std::string /*text*/) {}
    virtual void onMessage(std::string /*text*/) {}
    virtual void onSetData(std::string /*text*/) {}
    // NOLINTEND(performance-unnecessary-value-param)

protected:
    // Listeners are never owned through this interface.
    ~ZtPlayGameListener() = default;
};

namespace service {

// Registered listeners, in order, not owned. A listener may add or remove listeners from
// inside a callback: a dispatch reaches the listeners registered when it began that are still
// registered when their turn comes; one added meanwhile hears from the next answer on.
class ZtPlayGameListenerList {
public:
    void add(ZtPlayGameListener* listener) { listeners_.push_back(listener); }
    // Removes every entry equal to listener.
    void remove(ZtPlayGameListener* listener) { std::erase(listeners_, listener); }
    const std::vector<ZtPlayGameListener*>& listeners() const { return listeners_; }

    template <class Call>
    void forEach(Call call) {
        const std::vector<ZtPlayGameListener*> snapshot = listeners_;
        for (ZtPlayGameListener* listener : snapshot) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
                call(*listener);
            }
        }
    }

private:
    std::vector<ZtPlayGameListener*> listeners_;
};

// Dispatches one host answer: parses it, acts on "command" and "ret_code" (compared without
// regard to case) and calls the listeners, each with its own copy of "ret_msg". loggedIn
// follows the login and logout answers. Text that is not JSON, or an unknown command, is dropped.
void dispatchHostAnswer(std::string_view text, ZtPlayGameListenerList& listeners, bool& loggedIn);

}  // namespace service
}  // namespace gridora
