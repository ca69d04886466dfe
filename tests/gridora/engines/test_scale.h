#pragma once

// Sanitizer builds run several times slower: long self-play loops use fewer games there so the
// suite stays fast, while the default build plays the full count.
namespace gridora::test_scale {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kDivisor = 8;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int kDivisor = 8;
#else
constexpr int kDivisor = 1;
#endif
#else
constexpr int kDivisor = 1;
#endif

constexpr int games(int full) {
    return full / kDivisor;
}

}  // namespace gridora::test_scale
