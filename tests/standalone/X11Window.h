#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A top-level window of another program on the X display, found by its
// title, as a user sees it: its pixels, and the close a window manager's
// close button sends.
struct WindowPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // row by row, 0xffRRGGBB
};

class X11Window
{
public:
    X11Window();
    ~X11Window();
    X11Window (const X11Window&) = delete;
    X11Window& operator= (const X11Window&) = delete;

    bool connected() const noexcept { return display != nullptr; }

    // Waits up to timeoutMs for a mapped window with this exact title.
    bool find (const std::string& title, int timeoutMs);

    WindowPicture capture() const;

    // WM_DELETE_WINDOW, as the close button in a window manager's title bar.
    bool requestClose() const;

    // Creates the atoms a window manager brings to a display (the window
    // protocols, WM_STATE). JUCE only looks them up, so on a bare X server
    // with no window manager its windows could not be closed; a display
    // keeps them while this connection lives.
    bool internWindowManagerAtoms() const;

private:
    void* display = nullptr; // Display*, kept out of this header with its macros
    unsigned long window = 0;
};
