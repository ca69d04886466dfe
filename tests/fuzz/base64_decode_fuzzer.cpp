// Arbitrary text through base64_decode: defined output, and what it decodes re-encodes to text
// that decodes to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "gridora/util/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string bytes = gridora::base64_decode(text);
    if (bytes.size() > size / 4 * 3 + 2) {
        std::abort();
    }
    if (gridora::base64_decode(gridora::base64_encode(bytes)) != bytes) {
        std::abort();
    }
    return 0;
}
