#include "engine2d/platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/scene/Node.h"

namespace engine2d {
namespace {

TEST(NotificationCenter, PostsReachTheObserversOfTheNameWithTheObject) {
    NotificationCenter center;
    RefPtr<Node> picture = Node::create();
    RefPtr<Node> other = Node::create();
    std::vector<std::string> heard;
    int a = 0, b = 0, c = 0;
    center.addObserver(
        &a, [&](Ref* o) { heard.emplace_back(o == picture.get() ? "a:pic" : "a:?"); }, "0");
    center.addObserver(
        &a, [&](Ref*) { heard.emplace_back("a:duplicate"); }, "0");
    center.addObserver(
        &b, [&](Ref*) { heard.emplace_back("b"); }, "1");
    center.addObserver(
        &c, [&](Ref*) { heard.emplace_back("c:from other"); }, "0", other.get());

    center.postNotification("0", picture.get());
    center.postNotification("0", other.get());
    center.postNotification("2");
    EXPECT_EQ(heard, (std::vector<std::string>{"a:pic", "a:?", "c:from other"}));
    EXPECT_EQ(center.removeAllObservers(&a), 1);
    EXPECT_FALSE(center.hasObserver(&a, "0"));
    EXPECT_TRUE(center.hasObserver(&b, "1"));
}

TEST(NotificationCenter, ObserversMayBeRemovedAndAddedDuringAPost) {
    NotificationCenter center;
    std::vector<std::string> heard;
    int first = 0, second = 0, late = 0;
    center.addObserver(
        &first,
        [&](Ref*) {
            heard.emplace_back("first");
            center.removeObserver(&first, "k");
            center.removeObserver(&second, "k");
            center.addObserver(
                &late, [&](Ref*) { heard.emplace_back("late"); }, "k");
        },
        "k");
    center.addObserver(
        &second, [&](Ref*) { heard.emplace_back("second"); }, "k");

    center.postNotification("k");
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    center.postNotification("k");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
}

}  // namespace
}  // namespace engine2d
