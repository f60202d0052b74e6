#include "analysis/DecisionForest.h"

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
