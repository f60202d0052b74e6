/*
 * Reads two things from Windows for the tests: the version details built into a module file, and
 * the pixels a window shows on screen. Both functions stand alone and keep no state between calls.
 * Failure comes back as a value, either a result not marked as found or a null image, so callers
 * check that before using the rest.
 */
#include "Win32Probes.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace ozo::windows
{
namespace
{
// Looks only in the 040904B0 string table, for example at \StringFileInfo\040904B0\ProductName; a
// string kept under another table comes back empty. The value found points into the block, which
// must stay alive until the text has been copied.
juce::String queryString (const std::vector<char>& block, const wchar_t* name)
{
    const std::wstring path = std::wstring (L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (! VerQueryValueW (block.data(), path.c_str(), &value, &length) || value == nullptr || length == 0)
        return {};
    return juce::String (static_cast<const wchar_t*> (value));
}

// Each DWORD packs two 16-bit numbers: 0x00010002 and 0x00030004 give 1, 2, 3, 4.
void splitVersion (DWORD high, DWORD low, int (&parts)[4])
{
    parts[0] = (int) HIWORD (high);
    parts[1] = (int) LOWORD (high);
    parts[2] = (int) HIWORD (low);
    parts[3] = (int) LOWORD (low);
}
} // namespace

VersionResource readVersionResource (const juce::File& module)
{
    VersionResource result;
    const auto path = module.getFullPathName().toWideCharPointer();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW (path, &ignored);
    // A size of 0 means the file has no version resource or could not be read.
    if (size == 0)
        return result;

    std::vector<char> block (size);
    if (! GetFileVersionInfoW (path, 0, size, block.data()))
        return result;

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    if (! VerQueryValueW (block.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedLength)
        || fixed == nullptr || fixed->dwSignature != 0xFEEF04BD)
        return result;

    // Set only after the fixed block has passed its checks. A missing string below leaves its own
    // field empty but does not undo this.
    result.found = true;
    splitVersion (fixed->dwFileVersionMS, fixed->dwFileVersionLS, result.fileVersionParts);
    splitVersion (fixed->dwProductVersionMS, fixed->dwProductVersionLS, result.productVersionParts);
    result.companyName = queryString (block, L"CompanyName");
    result.productName = queryString (block, L"ProductName");
    result.fileDescription = queryString (block, L"FileDescription");
    result.fileVersion = queryString (block, L"FileVersion");
    result.productVersion = queryString (block, L"ProductVersion");
    return result;
}

// Copies from the screen rather than from the window, so anything lying over the client area is in
// the picture too.
juce::Image captureWindowClientArea (void* nativeWindowHandle)
{
    auto* window = static_cast<HWND> (nativeWindowHandle);
    RECT client {};
    if (window == nullptr || ! GetClientRect (window, &client))
        return {};
    // The client rectangle starts at 0, 0 in the window's own coordinates; BitBlt from the screen
    // needs that corner in screen coordinates.
    POINT origin { 0, 0 };
    ClientToScreen (window, &origin);
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return {};

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so pixels can be addressed without a stride: with a width
    // of 100, x 5 and y 2 start at byte (200 + 5) * 4 = 820.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    juce::Image image;
    if (bitmap != nullptr && bits != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT))
        {
            // GDI may batch its drawing, so the copy has to be finished before the bitmap's memory
            // is read directly.
            GdiFlush();
            image = juce::Image (juce::Image::RGB, width, height, false);
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            const auto* source = static_cast<const juce::uint8*> (bits);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    // The bytes lie as blue, green, red and one unused, while juce::Colour takes
                    // red first.
                    const auto* bgr = source + ((size_t) y * (size_t) width + (size_t) x) * 4;
                    pixels.setPixelColour (x, y, juce::Colour (bgr[2], bgr[1], bgr[0]));
                }
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the previous
        // one goes back first.
        SelectObject (memory, previous);
        DeleteObject (bitmap);
    }
    // Reached whether or not the copy worked. A created context is deleted, while the borrowed
    // screen context is released.
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    return image;
}
} // namespace ozo::windows
