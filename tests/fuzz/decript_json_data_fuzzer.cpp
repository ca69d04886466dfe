// Arbitrary envelopes through decriptJsonData and on to the JSON parse its callers run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"
#include "gridora/util/seed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string envelope(reinterpret_cast<const char*>(data), size);
    const std::string text = gridora::decriptJsonData(envelope);
    if (text.size() > gridora::ztutils::kSeedMaxCiphertext) {
        std::abort();
    }
    Json::Value value;
    gridora::json::parse(text, value);
    return 0;
}
