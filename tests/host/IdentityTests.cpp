#include "BundleHost.h"

#include <gtest/gtest.h>

TEST (HostIdentity, BundleOffersOneEffectClass)
{
    auto found = BundleHost::describe (OZO_BUILT_BUNDLE);
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0]->name, "OZO Vantrel Guitar");
}
