// Looks up arbitrary labels and composes links for arbitrary identifiers:
// only the three exact labels name a level, and every link is the head, the
// identifier unchanged and that level's tail.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../unit/whole_text.hpp"
#include "invite/access_levels.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::string type = provider.ConsumeRandomLengthString(16);
    if (provider.ConsumeBool()) {  // often a real label, so links get composed
        type = std::string(torvikan::access_levels[provider.ConsumeIntegralInRange<std::size_t>(
                                                       0, torvikan::access_levels.size() - 1)]
                               .label);
    }
    const std::string id = provider.ConsumeRemainingBytesAsString();

    const torvikan::access_level* level = torvikan::find_access_level(type);
    bool is_label = false;
    for (const auto& row : torvikan::access_levels) {
        is_label = is_label || row.label == type;
    }
    if ((level != nullptr) != is_label || (level != nullptr && level->label != type)) {
        std::abort();
    }
    if (level == nullptr) {
        return 0;
    }
    const std::string link = torvikan::joined(torvikan::compose_invite_link(id, *level));
    const std::string_view view = link;
    if (!view.starts_with(torvikan::as1) || !view.ends_with(level->tail) ||
        link.size() != torvikan::as1.size() + id.size() + level->tail.size() ||
        view.substr(torvikan::as1.size(), id.size()) != id) {
        std::abort();
    }
    return 0;
}
