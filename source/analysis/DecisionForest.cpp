#include "analysis/DecisionForest.h"

#include "analysis/ResonanceFinder.h"

#include <cstdint>

namespace
{
// feature < 0: a leaf, whose value the sum takes; otherwise the tree goes
// to left when features[feature] <= threshold, else to right.
struct ForestNode
{
    std::int16_t feature;
    float threshold;
    std::uint16_t left, right;
    double value;
};

#include "analysis/DecisionForestTrees.inc"

// A table written for other features, or broken, does not build.
constexpr bool wellFormed()
{
    constexpr int nodes = (int) (sizeof (FOREST_NODES) / sizeof (FOREST_NODES[0]));
    for (const auto root : FOREST_ROOTS)
        if (root >= nodes)
            return false;
    for (const auto& node : FOREST_NODES)
        if (node.feature >= FinderCandidates::FEATURES || (node.feature >= 0 && (node.left >= nodes || node.right >= nodes)))
            return false;
    return true;
}
static_assert (wellFormed());
} // namespace

double resonanceLogOdds (const float* features) noexcept
{
    double sum = FOREST_BASELINE;
    for (const auto root : FOREST_ROOTS)
    {
        const ForestNode* node = FOREST_NODES + root;
        while (node->feature >= 0)
            node = FOREST_NODES + (features[node->feature] <= node->threshold ? node->left : node->right);
        sum += node->value;
    }
    return sum;
}
