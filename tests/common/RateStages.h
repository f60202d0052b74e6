#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// For the stages that bring the finder's rate down: process (in, count, out)
// writes some of count samples' worth to out and says how many.
namespace ozo::test
{
// All of in through a fresh stage in one call.
template <typename Stage>
std::vector<float> throughStage (const std::vector<float>& in)
{
    Stage stage;
    std::vector<float> out (in.size() + 1);
    out.resize ((size_t) stage.process (in.data(), (int) in.size(), out.data()));
    return out;
}

// The same in pieces of the given lengths, taken in turn, and what comes out
// gathered; inPlace writes each piece's output over the piece, as a second
// stage runs on the first one's output.
template <typename Stage>
std::vector<float> throughStageInPieces (Stage& stage, const std::vector<float>& in, const std::vector<int>& sizes, bool inPlace)
{
    std::vector<float> out;
    size_t at = 0;
    for (size_t i = 0; at < in.size(); ++i)
    {
        const auto n = std::min ((size_t) sizes[i % sizes.size()], in.size() - at);
        std::vector<float> piece (in.begin() + (std::ptrdiff_t) at, in.begin() + (std::ptrdiff_t) (at + n));
        std::vector<float> separate (n);
        const int written = stage.process (piece.data(), (int) n, inPlace ? piece.data() : separate.data());
        const auto& result = inPlace ? piece : separate;
        out.insert (out.end(), result.begin(), result.begin() + written);
        at += n;
    }
    return out;
}
} // namespace ozo::test
