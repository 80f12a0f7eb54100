#pragma once
// The silent abort: ends the current event handler without any message. The application's
// exception routing drops it before any handler sees it.

#include <exception>

namespace ui {

class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Ends the current action silently (validation failures call this after their message box).
[[noreturn]] inline void silentAbort() { throw SilentAbort(); }

} // namespace ui
