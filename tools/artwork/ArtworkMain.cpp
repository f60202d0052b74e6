// ozo-artwork: draws the pedal's pictures and writes them into resources/,
// and the standalone app's icon into packaging/linux/.
//
//   ozo-artwork [resources directory [preview directory]]
//
// With a preview directory, PNG copies of the two panels are written there too
// (handy for looking at the artwork where no JPEG viewer is at hand).
// The pictures are committed; the plug-in build embeds them and never runs
// this tool. Run it again after changing the artwork or the panel layout.
#include "Artwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
bool writeImage (const juce::Image& image, const juce::File& file, juce::ImageFileFormat& format)
{
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! format.writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }

    out.flush();
    std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight()
              << ", " << file.getSize() << " bytes\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    const auto resources = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                    : juce::File (OZO_RESOURCES_DIR);

    juce::MemoryBlock fontData;
    if (! resources.getChildFile ("OpenSansBold.ttf").loadFileAsData (fontData))
    {
        std::cerr << "missing " << resources.getChildFile ("OpenSansBold.ttf").getFullPathName() << "\n";
        return 1;
    }

    Artwork::Fonts fonts;
    fonts.bold = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());

    // Quality 0.9 keeps the print crisp; the powder coat's grain dominates the file size.
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    juce::PNGImageFormat png;

    const auto ok = writeImage (Artwork::renderFrontPanel (fonts), resources.getChildFile ("Panel_frontal_OZO.jpg"), jpeg)
                 && writeImage (Artwork::renderBackPanel (fonts), resources.getChildFile ("Panel_trasero_OZO.jpg"), jpeg)
                 && writeImage (Artwork::renderTubeStrip (false), resources.getChildFile ("tube_off.png"), png)
                 && writeImage (Artwork::renderTubeStrip (true), resources.getChildFile ("tube_on.png"), png)
                 && writeImage (Artwork::renderPadlock (false), resources.getChildFile ("Candado_off.png"), png)
                 && writeImage (Artwork::renderPadlock (true), resources.getChildFile ("Candado_on.png"), png)
                 && writeImage (Artwork::renderAppIcon (fonts, 256), juce::File (OZO_PACKAGING_DIR).getChildFile ("ozo-vantrel-guitar.png"), png);

    if (ok && argc > 2)
    {
        const auto previews = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
        previews.createDirectory();
        writeImage (Artwork::renderFrontPanel (fonts), previews.getChildFile ("front.png"), png);
        writeImage (Artwork::renderBackPanel (fonts), previews.getChildFile ("back.png"), png);
    }

    return ok ? 0 : 1;
}
