#pragma once

namespace torvikan {

// Marks the time the dialogue waits at a prompt, for as long as the object
// lives: a stop by the soft CPU time limit then ends the prompt's line
// before its message, as the other stops at a prompt do.
class waiting_at_prompt {
public:
    waiting_at_prompt();
    ~waiting_at_prompt();
    waiting_at_prompt(const waiting_at_prompt&) = delete;
    waiting_at_prompt& operator=(const waiting_at_prompt&) = delete;
};

}  // namespace torvikan
