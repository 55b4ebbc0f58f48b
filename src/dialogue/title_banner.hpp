#pragma once

#include <string_view>

namespace torvikan {

// The block-letter title that opens every cycle: 17 lines joined by LF,
// with no LF after the last one. UTF-8.
extern const std::string_view title_banner;

}  // namespace torvikan
