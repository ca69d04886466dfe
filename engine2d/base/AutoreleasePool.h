#pragma once

#include <vector>

namespace engine2d {

class Ref;

// Objects handed over with Ref::autorelease() lose that reference when the pool drains. Pools
// nest: a pool created on the stack becomes the current one until it is destroyed, so a test or
// a loop can drain its own temporaries. The bottom pool is drained by the director every frame.
class AutoreleasePool {
public:
    AutoreleasePool();
    ~AutoreleasePool();
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    static AutoreleasePool& current();

    void addObject(Ref* object);
    // Releases every object added so far, including those added by destructors it triggers.
    void clear();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

}  // namespace engine2d
