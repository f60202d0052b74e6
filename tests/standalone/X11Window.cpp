/*
 * Finds another program's window by its title over Xlib, reads its pixels and asks it to close.
 * The constructor opens the connection that the other methods work through, and callers check
 * connected() before relying on it. find() walks the window tree until the title shows up and
 * stores the window, which capture() and requestClose() then use; before a successful find both
 * report failure. Creating the window-manager atoms needs the connection alone.
 */
#include "standalone/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace
{
Display* asDisplay (void* d) { return static_cast<Display*> (d); }

std::string textProperty (Display* d, Window w, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;

    // The length is counted in 32-bit units, so up to 4096 bytes are read and a longer title is
    // cut. A missing property leaves the format at 0, which gives an empty text.
    if (XGetWindowProperty (d, w, XInternAtom (d, name, False), 0, 1024, False, AnyPropertyType,
                            &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 8)
        text.assign (reinterpret_cast<const char*> (data), count);

    if (data != nullptr)
        XFree (data);
    return text;
}

// JUCE writes the title as UTF-8 into WM_NAME; others use _NET_WM_NAME.
std::string titleOf (Display* d, Window w)
{
    const auto title = textProperty (d, w, "_NET_WM_NAME");
    return title.empty() ? textProperty (d, w, "WM_NAME") : title;
}

bool isViewable (Display* d, Window w)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (d, w, &attributes) && attributes.map_state == IsViewable;
}

// Each child is tested before its own children. The depth of 2 passed by find() covers three
// levels below the root, which reaches windows that a window manager has put inside its frames.
Window findByTitle (Display* d, Window parent, const std::string& title, int depth)
{
    Window root = 0, ignored = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;

    if (! XQueryTree (d, parent, &root, &ignored, &children, &count))
        return 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        if (titleOf (d, children[i]) == title && isViewable (d, children[i]))
            found = children[i];
        else if (depth > 0)
            found = findByTitle (d, children[i], title, depth - 1);
    }

    // Xlib allocated the list, so it is freed with XFree, and only after the loop has finished
    // with it.
    if (children != nullptr)
        XFree (children);
    return found;
}
} // namespace

// A null name takes the display from the DISPLAY environment variable. When that fails, the
// pointer stays null and connected() is false.
X11Window::X11Window() : display (XOpenDisplay (nullptr)) {}

X11Window::~X11Window()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

bool X11Window::find (const std::string& title, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // Without a display this returns false at once instead of waiting for the deadline.
    while (display != nullptr && std::chrono::steady_clock::now() < deadline)
    {
        window = findByTitle (asDisplay (display), DefaultRootWindow (asDisplay (display)), title, 2);
        if (window != 0)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

WindowPicture X11Window::capture() const
{
    WindowPicture picture;
    auto* d = asDisplay (display);
    XWindowAttributes attributes {};

    // A stored window implies an open display, since find() sets it only when there is one, so
    // this test covers both.
    if (window == 0 || ! XGetWindowAttributes (d, window, &attributes))
        return picture;

    XImage* image = XGetImage (d, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;

    // The size is filled in only once the image has been read, so a width of 0 tells the caller
    // that there is no picture.
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.argb.resize ((size_t) picture.width * (size_t) picture.height);

    // Keeps the low 24 bits and sets full alpha: 0x336699 becomes 0xff336699. This relies on a
    // visual that lays its pixels out as 0xRRGGBB.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.argb[(size_t) y * (size_t) picture.width + (size_t) x]
                = 0xff000000u | (std::uint32_t) (XGetPixel (image, x, y) & 0xffffffu);

    XDestroyImage (image);
    return picture;
}

bool X11Window::requestClose() const
{
    auto* d = asDisplay (display);
    if (window == 0)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (d, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    const bool sent = XSendEvent (d, window, False, NoEventMask, &event) != 0;
    // Xlib buffers its requests; flushing sends the message now rather than with some later call.
    XFlush (d);
    return sent;
}

bool X11Window::internWindowManagerAtoms() const
{
    auto* d = asDisplay (display);
    if (d == nullptr)
        return false;

    // With False, XInternAtom creates an atom that is missing, where True would only look it up
    // and return None.
    for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE",
                              "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_NAME", "_NET_WM_WINDOW_TYPE" })
        if (XInternAtom (d, name, False) == None)
            return false;

    XSync (d, False);
    return true;
}
