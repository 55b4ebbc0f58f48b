#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The expected bytes in tests/fixtures/, typed by hand apart from the code:
// the program's fixed texts are checked against them, not against its own
// constants.
namespace torvikan::fixtures {

inline std::string read(std::string_view name) {
    const std::string path = std::string(TORVIKAN_FIXTURES_DIR) + "/" + std::string(name);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    if (!(bytes << file.rdbuf())) {
        throw std::runtime_error("cannot read the fixture " + path);
    }
    return bytes.str();
}

// Each line of the fixture, with its LF.
inline std::vector<std::string> lines(std::string_view name) {
    std::vector<std::string> lines;
    std::istringstream text(read(name));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

// A line of a fixture that names its text: the name, a tab, the text.
struct named_text {
    std::string name;
    std::string text;  // without its line end
};

inline std::vector<named_text> named_texts(std::string_view file) {
    std::vector<named_text> texts;
    for (const std::string& line : lines(file)) {
        const std::size_t tab = line.find('\t');
        texts.push_back({line.substr(0, tab), line.substr(tab + 1, line.size() - tab - 2)});
    }
    return texts;
}

struct level_tail {
    std::string label;
    std::string tail;
};

// The levels in the prompt's order, each with what its link carries after
// the client identifier.
inline std::vector<level_tail> link_tails() {
    std::vector<level_tail> levels;
    for (const auto& [label, tail] : named_texts("link_tails.txt")) {
        levels.push_back({label, tail});
    }
    return levels;
}

// The stop message `name` in stop_messages.txt, with `reason` in place of
// REASON, and its line end.
inline std::string stop_line(std::string_view name, std::string_view reason = "") {
    for (auto [message_name, message] : named_texts("stop_messages.txt")) {
        if (message_name == name) {
            if (const std::size_t at = message.find("REASON"); at != std::string::npos) {
                message.replace(at, std::string_view("REASON").size(), reason);
            }
            return message + "\n";
        }
    }
    throw std::runtime_error("no message " + std::string(name) + " in stop_messages.txt");
}

inline std::string tail_of(std::string_view label) {
    for (const level_tail& level : link_tails()) {
        if (level.label == label) {
            return level.tail;
        }
    }
    throw std::runtime_error("no level " + std::string(label) + " in link_tails.txt");
}

}  // namespace torvikan::fixtures
