#pragma once
// A private Xvfb for the display tests, and what they do through Xlib and XTest. Xlib's macros
// stay inside xvfb_session.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace windowtest {

class XvfbSession {
public:
    /// Starts Xvfb with one screen of that geometry on a display number it finds free and
    /// connects to it; on failure SkipReason says why.
    explicit XvfbSession(const std::string& screen = "640x480x24");
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    const std::string& SkipReason() const { return skipReason_; }
    const std::string& DisplayName() const { return name_; }

    /// The screen's pixels (0xRRGGBB) of a rectangle.
    std::vector<uint32_t> Grab(int32_t x, int32_t y, int32_t width, int32_t height);
    void MovePointer(int32_t x, int32_t y);
    void Click(int32_t button);
    /// The two halves of a click, for a press held while the window repaints.
    void Press(int32_t button);
    void Release(int32_t button);
    /// Presses and releases the key of the letter.
    void TypeLetter(char letter);
    /// Presses and releases the key of the X key name ("Tab", "Return"), with Shift held when
    /// `shift`.
    void TypeKey(const char* name, bool shift = false);
    /// The cursor the pointer shows now (XFixes): its size, hot spot and pixels (0xAARRGGBB);
    /// false when the server does not say.
    struct Cursor {
        int32_t width = 0;
        int32_t height = 0;
        int32_t hotX = 0;
        int32_t hotY = 0;
        std::vector<uint32_t> pixels;
    };
    bool CurrentCursor(Cursor& cursor);
    /// How many windows of any client are shown on the screen's root (a box drawn by another
    /// process counts too, whatever its visual; Grab cannot always see those).
    int32_t ShownTopLevelWindows();

private:
    int pid_ = 0;
    void* display_ = nullptr;
    std::string name_;
    std::string skipReason_;
};

/// Points DISPLAY at a display for its lifetime; the old value (or none) comes back after.
class DisplayOverride {
public:
    explicit DisplayOverride(const std::string& name);
    ~DisplayOverride();
    DisplayOverride(const DisplayOverride&) = delete;
    DisplayOverride& operator=(const DisplayOverride&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

}  // namespace windowtest
