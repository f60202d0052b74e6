// Mends the Turtle files JUCE 7.0.5 writes into the LV2 bundle, run after
// JUCE's writer:
//  - the choices' scale points are written as normalised values (0, 0.5, 1)
//    against a range in plain units (0 to 2), so a host showing "80 Hz" would
//    send 0.5 and select "120 Hz"; they are put into the range's units;
//  - the maintainer has no web page or mail address: JUCE writes empty IRIs,
//    which hosts read as the Turtle file's own address;
//  - the UI's resize switch-off is a feature, not extension data, and the
//    options interface is extension data, not a feature;
//  - the "Default" preset's program property is declared.
// Each mend looks for the exact text JUCE writes and leaves the file alone
// when it is not there, so a JUCE that writes these files right passes
// through unchanged, and running it twice changes nothing.
//   ozo-lv2-turtle BUNDLE_FOLDER PLUGIN_URI
// SPDX-License-Identifier: GPL-3.0-or-later

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool readFile (const std::string& path, std::string& text)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return in.good() || in.eof();
}

bool writeFile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    return out.good();
}

void replaceAll (std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
}

// The number after `key ` within [from, to), or false.
bool numberAfter (const std::string& text, const std::string& key, size_t from, size_t to, double& value)
{
    const auto at = text.find (key + " ", from);
    if (at == std::string::npos || at >= to)
        return false;
    value = std::strtod (text.c_str() + at + key.size() + 1, nullptr);
    return true;
}

std::string plainNumber (double value)
{
    std::ostringstream s;
    s << value;
    return s.str();
}

// Within each parameter that is an enumeration, scale points that run 0..1
// over a wider plain range are moved onto that range.
void mendScalePoints (std::string& dsp)
{
    const std::string start = "\ta lv2:Parameter ;\n";
    for (auto block = dsp.find (start); block != std::string::npos; block = dsp.find (start, block + 1))
    {
        auto end = dsp.find (" .\n", block);
        if (end == std::string::npos)
            return;

        double minimum = 0.0, maximum = 0.0;
        if (dsp.find ("lv2:enumeration", block) >= end || ! numberAfter (dsp, "lv2:minimum", block, end, minimum)
            || ! numberAfter (dsp, "lv2:maximum", block, end, maximum))
            continue;

        std::vector<std::pair<size_t, double>> points;
        const std::string key = "rdf:value ";
        for (auto at = dsp.find (key, block); at < end; at = dsp.find (key, at + 1))
            points.emplace_back (at + key.size(), std::strtod (dsp.c_str() + at + key.size(), nullptr));

        if (points.size() < 2 || points.back().second != 1.0 || maximum - minimum <= 1.0)
            continue; // already in plain units

        for (auto it = points.rbegin(); it != points.rend(); ++it)
        {
            const auto valueEnd = dsp.find (" ;", it->first);
            dsp.replace (it->first, valueEnd - it->first, plainNumber (minimum + it->second * (maximum - minimum)));
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: ozo-lv2-turtle BUNDLE_FOLDER PLUGIN_URI\n";
        return 2;
    }
    const std::string bundle = argv[1], uri = argv[2];
    const std::string dspPath = bundle + "/dsp.ttl", uiPath = bundle + "/ui.ttl", manifestPath = bundle + "/manifest.ttl";
    std::string dsp, ui, manifest;

    if (! readFile (dspPath, dsp) || ! readFile (uiPath, ui) || ! readFile (manifestPath, manifest) || dsp.empty())
    {
        std::cerr << "ozo-lv2-turtle: no Turtle files in " << bundle << " (did JUCE's writer run?)\n";
        return 1;
    }

    mendScalePoints (dsp);
    replaceAll (dsp, "\t\tfoaf:homepage <> ;\n", "");
    replaceAll (dsp, "\t\tfoaf:mbox <> ;\n", "");

    replaceAll (ui, "\t\tui:noUserResize ,\n\t\tui:resize ;\n", "\t\tui:resize ;\n");
    replaceAll (ui, "\t\topts:interface ,\n\t\topts:options ;\n", "\t\topts:options ;\n");

    const auto program = "<" + uri + ":Program>";
    if (manifest.find (program) != std::string::npos && manifest.find (program + "\n\ta ") == std::string::npos)
        manifest += "\n" + program + "\n"
                    "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                    "\trdfs:label \"program\" ;\n"
                    "\trdfs:comment \"The index of the plug-in's program a preset selects.\" .\n";

    if (! writeFile (dspPath, dsp) || ! writeFile (uiPath, ui) || ! writeFile (manifestPath, manifest))
    {
        std::cerr << "ozo-lv2-turtle: cannot write the Turtle files in " << bundle << "\n";
        return 1;
    }
    return 0;
}
