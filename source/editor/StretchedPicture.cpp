#include "editor/StretchedPicture.h"

#include <cmath>
#include <vector>

namespace
{
// JUCE's span interpolator, one axis: whole steps and a remainder spread
// over the run, in 1/256 of a source pixel.
struct SpanSteps
{
    int n = 0, numSteps = 1, step = 0, modulo = 0, remainder = 0;

    SpanSteps (int n1, int n2, int steps, int offset) noexcept
        : n (n1 + offset), numSteps (steps), step ((n2 - n1) / steps)
    {
        remainder = modulo = (n2 - n1) % steps;
        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }
        modulo -= numSteps;
    }

    int next() noexcept
    {
        const auto current = n;
        modulo += remainder;
        n += step;
        if (modulo > 0)
        {
            modulo -= numSteps;
            ++n;
        }
        return current;
    }
};

// Where one output pixel of a run reads the picture: its column and the
// weight of the column to its right, 0..255.
struct SourceColumn
{
    int column;
    juce::uint32 weight;
    int byteOffset; // of the column in a row of the picture
};

class StretchFill
{
public:
    StretchFill (const juce::Image::BitmapData& destination, const juce::Image::BitmapData& source,
                 const juce::AffineTransform& transform)
        : dest (destination), src (source), inverse (transform.inverted()),
          maxX (source.width - 1), maxY (source.height - 1)
    {
    }

    void setEdgeTableYPos (int y) noexcept { currentY = y; }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        generate (x, 1);
        pixel (x)->blend (run[0], (juce::uint32) (alphaLevel * extraAlpha) >> 8);
    }

    void handleEdgeTablePixelFull (int x) noexcept
    {
        generate (x, 1);
        pixel (x)->blend (run[0], (juce::uint32) extraAlpha);
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        if ((alphaLevel * extraAlpha) >> 8 >= 0xfe && interiorRun (x, width))
            return;

        generate (x, width);
        const auto alpha = (alphaLevel * extraAlpha) >> 8;
        auto* d = pixel (x);

        if (alpha < 0xfe)
            for (int i = 0; i < width; ++i, d = juce::addBytesToPointer (d, dest.pixelStride))
                d->blend (run[(size_t) i], (juce::uint32) alpha);
        else
            for (int i = 0; i < width; ++i, d = juce::addBytesToPointer (d, dest.pixelStride))
                d->blend (run[(size_t) i]);
    }

    void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 255); }

private:
    // The picture drawn at full opacity: JUCE's alpha + 1.
    static constexpr int extraAlpha = 256;

    juce::PixelRGB* pixel (int x) const noexcept
    {
        return reinterpret_cast<juce::PixelRGB*> (dest.getPixelPointer (x, currentY));
    }

    // The source positions of a run, as JUCE's interpolator steps them: the
    // run's two ends mapped back into the picture, half a pixel in.
    void startRun (float x, float y, int numPixels)
    {
        auto x1 = x + 0.5f, y1 = y + 0.5f;
        auto x2 = x1 + (float) numPixels, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);

        SpanSteps xs ((int) (x1 * 256.0f), (int) (x2 * 256.0f), numPixels, -128);
        SpanSteps ys ((int) (y1 * 256.0f), (int) (y2 * 256.0f), numPixels, -128);

        const auto key = std::make_pair ((int) (x1 * 256.0f), (int) (x2 * 256.0f));
        if (! (key == columnsKey && (int) columns.size() == numPixels))
        {
            columns.resize ((size_t) numPixels);
            for (auto& c : columns)
            {
                const auto hiRes = xs.next();
                c = { hiRes >> 8, (juce::uint32) (hiRes & 255), (hiRes >> 8) * src.pixelStride };
            }
            columnsKey = key;
        }

        // A picture that is only scaled keeps one source row along a run.
        const auto hiResY = ys.next();
        rowY = hiResY >> 8;
        rowWeight = (juce::uint32) (hiResY & 255);
    }

    void generate (int x, int numPixels)
    {
        if (run.size() < (size_t) numPixels)
            run.resize ((size_t) numPixels);

        startRun ((float) x, (float) currentY, numPixels);

        const bool rowInside = juce::isPositiveAndBelow (rowY, maxY);
        const auto fy = rowWeight;

        for (int i = 0; i < numPixels; ++i)
        {
            const auto column = columns[(size_t) i].column;
            const auto fx = columns[(size_t) i].weight;
            auto& out = run[(size_t) i];

            if (juce::isPositiveAndBelow (column, maxX))
            {
                if (rowInside)
                {
                    // The four neighbours, weighted in 1/65536, rounded.
                    const auto* a = src.getPixelPointer (column, rowY);
                    const auto* b = a + src.pixelStride;
                    const auto* c = b + src.lineStride;
                    const auto* d = a + src.lineStride;
                    const auto w0 = (256 - fx) * (256 - fy), w1 = fx * (256 - fy), w2 = fx * fy, w3 = (256 - fx) * fy;
                    juce::uint32 sum[3];
                    for (int k = 0; k < 3; ++k)
                        sum[k] = 256 * 128 + w0 * a[k] + w1 * b[k] + w2 * c[k] + w3 * d[k];
                    out.setARGB (255, (juce::uint8) (sum[juce::PixelRGB::indexR] >> 16), (juce::uint8) (sum[juce::PixelRGB::indexG] >> 16),
                                 (juce::uint8) (sum[juce::PixelRGB::indexB] >> 16));
                    continue;
                }

                // Above or below the picture: its top or bottom row, across.
                const auto* a = src.getPixelPointer (column, rowY < 0 ? 0 : maxY);
                average2 (out, a, a + src.pixelStride, fx);
                continue;
            }

            if (rowInside)
            {
                // Left or right of it: its first or last column, down.
                const auto* a = src.getPixelPointer (column < 0 ? 0 : maxX, rowY);
                average2 (out, a, a + src.lineStride, fy);
                continue;
            }

            // Beyond a corner: the corner pixel.
            const auto* a = src.getPixelPointer (juce::jlimit (0, maxX, column), juce::jlimit (0, maxY, rowY));
            out = *reinterpret_cast<const juce::PixelRGB*> (a);
        }
    }

    // A full-strength run whose every source pixel has all four neighbours
    // (most of the picture): the bilinear sum written straight into the
    // target. Split by rows, (256 - fy) * ((256 - fx) a + fx b) + fy * (fx c +
    // (256 - fx) d) is the same integer as JUCE's four products.
    bool interiorRun (int x, int width)
    {
        startRun ((float) x, (float) currentY, width);

        if (! juce::isPositiveAndBelow (rowY, maxY) || ! juce::isPositiveAndBelow (columns.front().column, maxX)
            || ! juce::isPositiveAndBelow (columns.back().column, maxX))
            return false;

        const auto* upper = src.getLinePointer (rowY);
        const auto* lower = upper + src.lineStride;
        const auto fy = rowWeight, gy = 256 - fy;
        const auto right = src.pixelStride;
        auto* d = reinterpret_cast<juce::uint8*> (pixel (x));

        // Bytes in memory order: a pixel's channels land where they came from.
        for (int i = 0; i < width; ++i, d += dest.pixelStride)
        {
            const auto& source = columns[(size_t) i];
            const auto fx = source.weight, gx = 256 - fx;
            const auto* a = upper + source.byteOffset;
            const auto* c = lower + source.byteOffset;

            for (int k = 0; k < 3; ++k)
                d[k] = (juce::uint8) ((256 * 128 + gy * (gx * a[k] + fx * a[k + right]) + fy * (fx * c[k + right] + gx * c[k])) >> 16);
        }
        return true;
    }

    static void average2 (juce::PixelRGB& out, const juce::uint8* a, const juce::uint8* b, juce::uint32 weight) noexcept
    {
        juce::uint32 sum[3];
        for (int k = 0; k < 3; ++k)
            sum[k] = 128 + (256 - weight) * a[k] + weight * b[k];
        out.setARGB (255, (juce::uint8) (sum[juce::PixelRGB::indexR] >> 8), (juce::uint8) (sum[juce::PixelRGB::indexG] >> 8),
                     (juce::uint8) (sum[juce::PixelRGB::indexB] >> 8));
    }

    const juce::Image::BitmapData& dest;
    const juce::Image::BitmapData& src;
    const juce::AffineTransform inverse;
    const int maxX, maxY;
    int currentY = 0;

    std::vector<SourceColumn> columns;
    std::pair<int, int> columnsKey { 0, 0 };
    int rowY = 0;
    juce::uint32 rowWeight = 0;
    std::vector<juce::PixelRGB> run;
};
} // namespace

bool drawStretchedPicture (juce::Image& target, float physicalScale, const juce::Image& picture, juce::Rectangle<float> area)
{
    if (! target.isValid() || ! picture.isValid() || target.getFormat() != juce::Image::RGB
        || picture.getFormat() != juce::Image::RGB)
        return false;

    // The transform JUCE's renderer ends up with for drawImage under the
    // scale a Graphics with addTransform (scale) holds.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (picture.getBounds().toFloat(), area);
    const auto transform = placement.followedBy (juce::AffineTransform::scale (physicalScale).translated (0.0f, 0.0f));

    if (transform.isSingularity() || transform.mat01 != 0.0f || transform.mat10 != 0.0f)
        return false;

    // At (nearly) the picture's own size JUCE copies its pixels instead of
    // resampling them; that is left to JUCE.
    if (std::abs (transform.mat00 - 1.0f) < 0.002f && std::abs (transform.mat11 - 1.0f) < 0.002f)
        return false;

    // The picture's outline under that transform, clipped to the target:
    // the same table, so the same runs and edge coverage, as JUCE's.
    juce::Path outline;
    outline.addRectangle (picture.getBounds());
    juce::EdgeTable coverage (target.getBounds());
    coverage.clipToEdgeTable (juce::EdgeTable (target.getBounds(), outline, transform));

    if (coverage.isEmpty())
        return true;

    const juce::Image::BitmapData dest (target, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (picture, juce::Image::BitmapData::readOnly);
    StretchFill fill (dest, src, transform);
    coverage.iterate (fill);
    return true;
}
