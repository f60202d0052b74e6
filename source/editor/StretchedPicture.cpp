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

        // Every row repeats the same runs (a lone edge pixel, then the rest),
        // so single pixels keep their own cache and the long runs theirs.
        auto& cache = caches[numPixels == 1 ? 0 : 1];
        const auto key = std::make_pair ((int) (x1 * 256.0f), (int) (x2 * 256.0f));
        if (! (key == cache.key && (int) cache.columns.size() == numPixels))
        {
            cache.columns.resize ((size_t) numPixels);
            for (auto& c : cache.columns)
            {
                const auto hiRes = xs.next();
                c = { hiRes >> 8, (juce::uint32) (hiRes & 255), (hiRes >> 8) * src.pixelStride };
            }
            cache.key = key;
        }
        columns = cache.columns.data();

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

        for (int i = 0; i < numPixels; ++i)
            sample (i, run[(size_t) i]);
    }

    // The run's pixel i, with JUCE's cases for the picture's edges.
    void sample (int i, juce::PixelRGB& out) const noexcept
    {
        const auto column = columns[i].column;
        const auto fx = columns[i].weight;
        const auto fy = rowWeight;
        const bool rowInside = juce::isPositiveAndBelow (rowY, maxY);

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
                return;
            }

            // Above or below the picture: its top or bottom row, across.
            const auto* a = src.getPixelPointer (column, rowY < 0 ? 0 : maxY);
            average2 (out, a, a + src.pixelStride, fx);
            return;
        }

        if (rowInside)
        {
            // Left or right of it: its first or last column, down.
            const auto* a = src.getPixelPointer (column < 0 ? 0 : maxX, rowY);
            average2 (out, a, a + src.lineStride, fy);
            return;
        }

        // Beyond a corner: the corner pixel.
        out = *reinterpret_cast<const juce::PixelRGB*> (src.getPixelPointer (juce::jlimit (0, maxX, column), juce::jlimit (0, maxY, rowY)));
    }

    // A full-strength run on a row with both source rows inside the picture
    // (most of it): the bilinear sums of the columns with both neighbours go
    // straight into the target; the few at its ends take JUCE's edge cases.
    // Split by rows, (256 - fy) * ((256 - fx) a + fx b) + fy * (fx c +
    // (256 - fx) d) is the same integer as JUCE's four products.
    bool interiorRun (int x, int width)
    {
        startRun ((float) x, (float) currentY, width);

        if (! juce::isPositiveAndBelow (rowY, maxY))
            return false;

        // Columns only grow along a run, so the ones inside are one stretch.
        int first = 0, last = width;
        while (first < width && columns[first].column < 0)
            ++first;
        while (last > first && columns[last - 1].column >= maxX)
            --last;

        auto* d = pixel (x);
        for (int i = 0; i < first; ++i)
            sample (i, *juce::addBytesToPointer (d, i * dest.pixelStride));
        for (int i = last; i < width; ++i)
            sample (i, *juce::addBytesToPointer (d, i * dest.pixelStride));

        const auto* upper = src.getLinePointer (rowY);
        const auto* lower = upper + src.lineStride;
        const auto fy = rowWeight, gy = 256 - fy;
        const auto right = src.pixelStride;
        auto* bytes = reinterpret_cast<juce::uint8*> (d) + first * dest.pixelStride;

        // Bytes in memory order: a pixel's channels land where they came from.
        // Everything is read into locals before the pixel is written, as a
        // byte store may alias anything.
        for (int i = first; i < last; ++i, bytes += dest.pixelStride)
        {
            const juce::uint32 fx = columns[i].weight, gx = 256 - fx;
            const auto* a = upper + columns[i].byteOffset;
            const auto* c = lower + columns[i].byteOffset;

            const auto channel = [&] (int k) noexcept
            {
                return (juce::uint8) ((256 * 128 + gy * (gx * a[k] + fx * a[k + right]) + fy * (fx * c[k + right] + gx * c[k])) >> 16);
            };
            const auto c0 = channel (0), c1 = channel (1), c2 = channel (2);
            bytes[0] = c0;
            bytes[1] = c1;
            bytes[2] = c2;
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

    struct ColumnCache
    {
        std::vector<SourceColumn> columns;
        std::pair<int, int> key { 0, 0 };
    };
    ColumnCache caches[2];
    const SourceColumn* columns = nullptr; // the current run's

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
