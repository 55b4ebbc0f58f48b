#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Where two sequences of texts first differ, in place of both whole: a
// cycle's events hold the banner, which would fill a screen twice.
namespace torvikan::test_texts {

// The text in double quotes, with its line ends and control bytes escaped.
inline std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '"' || c == '\\') {
            out.append(1, '\\').append(1, c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[5];
            (void)std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The text's lines, each with its line end.
inline std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// The text's first line, and how many follow it.
inline std::string in_brief(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() <= 1) {
        return quoted(text);
    }
    return quoted(lines.front()) + " and " + std::to_string(lines.size() - 1) + " lines more";
}

// The first line in which two unequal texts differ, as each has it.
inline std::string first_differing_line(std::string_view expected, std::string_view actual) {
    const std::vector<std::string_view> expected_lines = lines_of(expected);
    const std::vector<std::string_view> actual_lines = lines_of(actual);
    const auto line = static_cast<std::size_t>(
        std::ranges::mismatch(expected_lines, actual_lines).in1 - expected_lines.begin());
    const auto shown = [line](const std::vector<std::string_view>& lines) {
        return line < lines.size() ? quoted(lines[line]) : "(no line: the text ends before it)";
    };
    std::ostringstream out;
    if (expected_lines.size() > 1 || actual_lines.size() > 1) {
        out << "    line " << line + 1 << " of " << expected_lines.size() << " expected, "
            << actual_lines.size() << " actual\n";
    }
    out << "    expected: " << shown(expected_lines) << "\n    actual:   " << shown(actual_lines);
    if (line < expected_lines.size() && line < actual_lines.size()) {
        const std::string_view wanted = expected_lines[line];
        const auto byte = std::ranges::mismatch(wanted, actual_lines[line]).in1 - wanted.begin();
        out << "\n    from byte " << byte + 1 << " of the line on";
    }
    return out.str();
}

// For EXPECT_PRED_FORMAT2(same_texts, actual, expected): on failure, the
// first element that differs, the one before it, and the first line in which
// they differ.
inline ::testing::AssertionResult same_texts(const char* actual_expression,
                                             const char* expected_expression,
                                             const std::vector<std::string>& actual,
                                             const std::vector<std::string>& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    const auto at =
        static_cast<std::size_t>(std::ranges::mismatch(actual, expected).in1 - actual.begin());
    auto failure = ::testing::AssertionFailure();
    failure << actual_expression << " (" << actual.size() << " texts) and " << expected_expression
            << " (" << expected.size() << " texts) first differ at text " << at + 1 << ":\n";
    if (at > 0) {
        failure << "  text " << at << " is the same in both: " << in_brief(actual[at - 1]) << "\n";
    }
    if (at == actual.size()) {
        return failure << "  the actual texts end there; expected next: " << in_brief(expected[at]);
    }
    if (at == expected.size()) {
        return failure << "  the expected texts end there; actual next: " << in_brief(actual[at]);
    }
    return failure << "  text " << at + 1 << ":\n"
                   << first_differing_line(expected[at], actual[at]);
}

}  // namespace torvikan::test_texts
