/*
 * Replaces Xlib's process-wide error handler with one that ignores protocol errors.
 */
#include "lv2/HostXErrors.h"

#include <X11/Xlib.h>

void installHostXErrorHandler()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
