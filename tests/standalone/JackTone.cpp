/*
 * Measures the gain of another JACK client by playing sines into it and recording what it sends
 * back. The calling thread opens the client, fills in the shared state, activates it, connects the
 * ports and then waits. JACK's own thread meanwhile runs the process callback, which makes the
 * tone, tracks the returned peak and fills the recording. The two threads talk through atomics
 * once the client is active. When the recording is full, each frequency's amplitude is worked out
 * from it and compared with the amplitude played.
 */
#include "standalone/JackTone.h"

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Shared by runTone and the process callback. The plain fields are set before jack_activate and
// must not be changed by the calling thread while the client is active; the atomics carry what
// changes later.
struct Client
{
    jack_client_t* client = nullptr;
    jack_port_t* tone = nullptr;
    jack_port_t* back = nullptr;

    std::vector<double> frequencies;
    double amplitude = 0.0;
    double rate = 48000.0;
    long long sample = 0;             // process thread only
    std::atomic<long long> samplesPlayed { 0 };
    // The largest value means "not yet": no sample number reaches it, so nothing is recorded until
    // runTone sets a real start.
    std::atomic<long long> recordFrom { std::numeric_limits<long long>::max() };
    std::vector<float> recorded;      // sized before activation
    std::atomic<size_t> recordedCount { 0 };
    std::atomic<float> returnPeak { 0.0f }; // of the last cycle's return

    // Runs on JACK's realtime thread, so it must not allocate, lock or wait; that is why the
    // recording is written by index into a vector that already has its full size.
    static int process (jack_nframes_t frames, void* self)
    {
        auto& c = *static_cast<Client*> (self);
        auto* out = static_cast<float*> (jack_port_get_buffer (c.tone, frames));
        const auto* in = static_cast<const float*> (jack_port_get_buffer (c.back, frames));
        auto count = c.recordedCount.load (std::memory_order_relaxed);
        float peak = 0.0f;
        const auto from = c.recordFrom.load (std::memory_order_acquire);

        // The sample number runs on across cycles, which keeps the sines free of phase jumps at
        // the cycle borders.
        for (jack_nframes_t i = 0; i < frames; ++i, ++c.sample)
        {
            double value = 0.0;
            for (auto f : c.frequencies)
                value += c.amplitude * std::sin (twoPi * f * (double) c.sample / c.rate);
            out[i] = (float) value;
            peak = std::max (peak, std::abs (in[i]));

            if (c.sample >= from && count < c.recorded.size())
                c.recorded[count++] = in[i];
        }

        // Release pairs with the acquire loads in runTone: whoever sees this count also sees the
        // samples stored before it.
        c.recordedCount.store (count, std::memory_order_release);
        c.samplesPlayed.store (c.sample, std::memory_order_relaxed);
        c.returnPeak.store (peak, std::memory_order_relaxed);
        return 0;
    }
};

// The amplitude of one sine in a recording, by projecting onto it: the
// window holds whole cycles of every frequency the run plays.
double amplitudeAt (const std::vector<float>& x, double frequency, double rate)
{
    // Projecting onto both sine and cosine makes the result independent of phase, so the latency
    // of the loop does not matter. For a sine of amplitude A over N samples the root comes to A *
    // N / 2, and the factor 2 / N gives back A.
    double s = 0.0, c = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double phase = twoPi * frequency * (double) n / rate;
        s += x[n] * std::sin (phase);
        c += x[n] * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / (double) x.size();
}

// Looks every 100 ms, so a limit of 30000 allows 300 looks; a limit of 0 returns false without
// looking.
bool waitForPort (jack_client_t* client, const std::string& name, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 100)
    {
        if (jack_port_by_name (client, name.c_str()) != nullptr)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}
} // namespace

ToneResult runTone (const ToneRun& run)
{
    ToneResult result;
    Client c;
    jack_status_t status {};

    // With JackNoStartServer the open fails when no server is running, instead of launching one.
    c.client = jack_client_open ("ozo-tone-probe", JackNoStartServer, &status);
    if (c.client == nullptr)
    {
        result.error = "no JACK server";
        return result;
    }

    c.rate = (double) jack_get_sample_rate (c.client);
    c.frequencies = run.frequenciesHz;
    c.amplitude = run.amplitude;
    // At 48000 Hz, 2 seconds make 96000 samples. This must come before activation, as the callback
    // writes into the vector.
    c.recorded.resize ((size_t) (run.measureSeconds * c.rate));
    result.sampleRate = c.rate;

    c.tone = jack_port_register (c.client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    c.back = jack_port_register (c.client, "return", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (c.client, Client::process, &c);

    const auto in1 = run.appClient + ":in_1", in2 = run.appClient + ":in_2", out1 = run.appClient + ":out_1";

    if (c.tone == nullptr || c.back == nullptr || jack_activate (c.client) != 0)
        result.error = "could not start the probe's JACK client";
    else if (! waitForPort (c.client, out1, run.waitForAppMs))
        result.error = "the app's JACK ports did not appear: " + out1;
    else
    {
        // A starting app may open its device twice (its saved set-up, then
        // the one it settles on), and a reopened device has new ports: the
        // connections are made again until the tone comes back.
        bool flowing = false;
        // The results of jack_connect are not checked: a missing port or a connection already made
        // just returns an error, and the next round tries again. With an amplitude of 0.05 the
        // tone counts as back once a cycle peaks above 0.01.
        for (int waited = 0; waited < run.waitForAppMs && ! flowing; waited += 100)
        {
            jack_connect (c.client, jack_port_name (c.tone), in1.c_str());
            jack_connect (c.client, jack_port_name (c.tone), in2.c_str());
            jack_connect (c.client, out1.c_str(), jack_port_name (c.back));
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            flowing = c.returnPeak.load (std::memory_order_relaxed) > 0.2f * (float) run.amplitude;
        }

        if (! flowing)
        {
            result.error = "no tone came back from " + run.appClient + " (is its input muted?)";
            jack_deactivate (c.client);
            jack_client_close (c.client);
            return result;
        }

        // Counted from the tone's return on, so the settling time is real.
        c.recordFrom.store (c.samplesPlayed.load() + (long long) (run.settleSeconds * c.rate), std::memory_order_release);

        // The 10 spare seconds end the wait if the callback is no longer called, when the count
        // would stand still.
        const auto deadline = std::chrono::steady_clock::now()
                            + std::chrono::duration<double> (run.settleSeconds + run.measureSeconds + 10.0);
        while (c.recordedCount.load (std::memory_order_acquire) < c.recorded.size()
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));

        if (c.recordedCount.load (std::memory_order_acquire) < c.recorded.size())
            result.error = "the JACK graph stopped before the recording was complete";
        else
        {
            // The floor of 1e-12 keeps log10 away from zero when nothing came back. Half the
            // played amplitude gives about -6.02 dB.
            for (auto f : run.frequenciesHz)
                result.gainsDb.push_back (20.0 * std::log10 (std::max (1e-12, amplitudeAt (c.recorded, f, c.rate))
                                                             / run.amplitude));
            result.ok = true;
        }
    }

    // Deactivating stops the callback before the client and the local state it points to go away.
    jack_deactivate (c.client);
    jack_client_close (c.client);
    return result;
}
