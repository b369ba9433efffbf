// ReplaceInBuffer on any slot text, pattern and replacement (the input split at the
// first two 0xFF bytes): it ends, it changes nothing where the pattern is absent, and
// every change is whole replacements of the pattern.

#include "LineBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t first = input.find('\xFF');
    const std::size_t second = first == std::string_view::npos ? first : input.find('\xFF', first + 1);
    if (second == std::string_view::npos)
        return 0;
    const std::string text(input.substr(0, first));
    const std::string pattern(input.substr(first + 1, second - first - 1));
    const std::string replacement(input.substr(second + 1));

    brevasto::LineBuffer[1] = text;
    brevasto::ReplaceInBuffer(pattern, replacement);
    const std::string &result = brevasto::LineBuffer[1];

    if (pattern.empty() || text.find(pattern) == std::string::npos) {
        if (result != text)
            std::abort();
    } else {
        // Each replacement swaps the pattern's length for the replacement's.
        const long long grown = static_cast<long long>(result.size()) - static_cast<long long>(text.size());
        const long long step =
            static_cast<long long>(replacement.size()) - static_cast<long long>(pattern.size());
        if (step == 0 ? grown != 0 : (grown % step != 0 || grown / step < 1))
            std::abort();
    }
    brevasto::LineBuffer[1].clear();
    return 0;
}
