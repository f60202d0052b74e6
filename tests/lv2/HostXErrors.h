#pragma once

// A DAW built on JUCE installs an X error handler that logs and goes on;
// a test process has no JUCE application to do it, and Xlib's default
// handler ends the process on the first error (with no window manager, a
// window's minimised-state query is one).
void installHostXErrorHandler();
