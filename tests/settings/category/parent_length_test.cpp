#include <gtest/gtest.h>

#include "settings/category/parent_domains_interpolation.hpp"

namespace VORNSDK {
namespace {

std::vector<std::string> ParentsOf(const std::string& host) {
    CFeatureTextSet values;
    CParentDomainsInterpolation().Apply(std::u16string(host.begin(), host.end()), values);
    std::vector<std::string> parents;
    for (const CFeatureText& value : values) {
        if (value.GetText() != host) parents.push_back(value.GetText());
    }
    return parents;
}

TEST(ParentDomainLength, AParentOf255BytesIsGivenAndALongerOneIsNot) {
    const std::string parent255 = std::string(251, 'a') + ".com";
    const std::string parent256 = "b" + parent255;
    EXPECT_EQ(ParentsOf("x." + parent255), std::vector{parent255});
    EXPECT_EQ(ParentsOf("x." + parent256), std::vector<std::string>{});
    EXPECT_EQ(ParentsOf("x.b." + parent255), std::vector{parent255});
}

}  // namespace
}  // namespace VORNSDK
