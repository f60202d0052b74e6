#pragma once

#include <functional>

// A kill (SIGTERM: a logout, a system shutdown) and a closed terminal
// (SIGHUP) become an ordinary quit on the message thread: the handler only
// writes a byte into a pipe that the message loop watches, and the quit runs
// from there, where saving is safe. (JUCE turns Ctrl+C into a quit itself.)
// While one is alive it owns those two signals.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> quit);
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> onQuit;
};

// Xlib ends the process when the connection to the display is lost, without
// any shutdown; the save given runs first (on the thread that found the
// connection gone; it must make no X call). Called after the first window
// opened the display; nullptr takes the save away again.
void saveOnLostDisplay (std::function<void()> save);
