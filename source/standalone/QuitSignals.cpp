/*
 * Turns signals into a callback on the message loop through a pipe, and runs a save before Xlib's
 * fatal error handling. The pipe and the save live in globals because the C handlers carry no
 * object pointer, so only one QuitSignals may exist at a time. Other platforms get empty versions.
 */
#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
int wakePipe[2] = { -1, -1 };

extern "C" void writeWakeByte (int)
{
    // write() is one of the few calls a signal handler may make.
    const char byte = 1;
    // The result can be ignored: if the full pipe refuses the byte, earlier ones are still waiting
    // to wake the loop.
    [[maybe_unused]] const auto written = ::write (wakePipe[1], &byte, 1);
}

void handleSignals (void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    for (const int signal : { SIGTERM, SIGHUP })
        sigaction (signal, &action, nullptr);
}

std::function<void()> saveBeforeExit;
bool handlerInstalled = false;
XIOErrorHandler previousIOErrorHandler = nullptr;

int saveThenLetXlibExit (Display* display)
{
    if (saveBeforeExit)
        saveBeforeExit();
    return previousIOErrorHandler != nullptr ? previousIOErrorHandler (display) : 0;
}
} // namespace

QuitSignals::QuitSignals (std::function<void()> quit) : onQuit (std::move (quit))
{
    if (::pipe (wakePipe) != 0)
        return;
    for (const int fd : wakePipe)
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [this] (int fd)
    {
        char bytes[16];
        // Empties the pipe so that several signals waiting together cause one quit; the read ends
        // the loop because the descriptor does not block.
        while (::read (fd, bytes, sizeof (bytes)) > 0) {}
        onQuit();
    });
    handleSignals (writeWakeByte);
}

QuitSignals::~QuitSignals()
{
    if (wakePipe[0] < 0)
        return;
    // The default action returns before the pipe closes, so the handler cannot write to a closed
    // descriptor.
    handleSignals (SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
    for (int& fd : wakePipe)
    {
        ::close (fd);
        fd = -1;
    }
}

void saveOnLostDisplay (std::function<void()> save)
{
    saveBeforeExit = std::move (save);
    // Installed only once: a second call would return our own handler as the previous one, and it
    // would then call itself without end.
    if (saveBeforeExit && ! handlerInstalled)
    {
        // JUCE's own handler, installed when the display was opened, still
        // runs after ours.
        previousIOErrorHandler = XSetIOErrorHandler (saveThenLetXlibExit);
        handlerInstalled = true;
    }
}

#else

QuitSignals::QuitSignals (std::function<void()> quit) : onQuit (std::move (quit)) {}
QuitSignals::~QuitSignals() = default;
void saveOnLostDisplay (std::function<void()>) {}

#endif
