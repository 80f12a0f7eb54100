#pragma once
// The hourglass while a query runs on behalf of the user: set on construction, put back on
// destruction, so every path out of the scope (return or exception) restores the cursor.

namespace ui {

class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
private:
    bool set_ = false;
};

} // namespace ui
