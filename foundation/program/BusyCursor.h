#pragma once

// The hourglass while the calling GUI thread works; restored however the work
// ends. Does nothing in other threads and without a GUI application.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active = false;
};
