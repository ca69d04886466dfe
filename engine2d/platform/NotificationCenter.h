#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine2d {

class Ref;

// Observers by name: a post reaches every observer of its name, with the posted object. An
// observer registered with a sender hears only posts of that object. Observers may be added and
// removed from inside a callback: a removed one is not called again, an added one hears the next
// post. Main thread only.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `target` only identifies the observer; a target registers once per name.
    void addObserver(const void* target, Callback callback, const std::string& name,
                     Ref* sender = nullptr);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many were removed.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(const void* target, const std::string& name) const;

private:
    struct Observer {
        const void* target;
        std::string name;
        Ref* sender;
        Callback callback;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine2d
