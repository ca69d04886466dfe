// The tournament protocol reads whatever a manager sends on stdin: no line may crash the engine
// or leave its board inconsistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string_view>

#include "apps/omok-cli/gomocup.h"

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

void checkWindows(const gridora::OmokBoard& board) {
    for (int r = 0; r < gridora::kOmokSize; ++r) {
        for (int c = 0; c < gridora::kOmokSize; ++c) {
            for (int d = 1; d <= 4; ++d) {
                if (board.m_xy[r][c][d] != gridora::O_window_code(r, c, d, board)) {
                    std::abort();
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NullBuffer buffer;
    std::ostream out(&buffer);
    gridora::omokcli::GomocupBrain brain(static_cast<int>(size % 9), 1L);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        if (!brain.handle(line, out)) {
            break;
        }
        checkWindows(brain.board());
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    }
    return 0;
}
