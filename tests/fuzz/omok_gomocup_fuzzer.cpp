// The tournament protocol reads whatever a manager sends on stdin: no line may crash the engine,
// leave its board inconsistent or make it write a byte a manager could misread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "apps/omok-cli/gomocup.h"

namespace {

// Discards the answers, but only after checking they are printable lines.
class PrintableOnly : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c != '\n' && (c < ' ' || c > '~')) {
            std::abort();
        }
        return c;
    }
};

// Reads the fuzz input in place.
class InputBuffer : public std::streambuf {
public:
    InputBuffer(const uint8_t* data, size_t size) {
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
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
    using gridora::omokcli::LineReader;
    PrintableOnly answers;
    std::ostream out(&answers);
    InputBuffer input(data, size);
    std::istream in(&input);
    gridora::omokcli::GomocupBrain brain(static_cast<int>(size % 9), 1L);
    LineReader reader(in);
    std::string line;
    for (LineReader::Result got = reader.next(line); got != LineReader::Result::End;
         got = reader.next(line)) {
        if (got == LineReader::Result::TooLong) {
            brain.refuseLongLine(out);
        } else if (!brain.handle(line, out)) {
            break;
        }
        checkWindows(brain.board());
    }
    return 0;
}
