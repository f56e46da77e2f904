// The insertion-ordered map behind save documents: order, replacement in place, removal, and
// lookups that stay right while the index grows and after removals.

#include "framework/serialization/ordered_map.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Fennowcraft {
namespace {

std::vector<std::string> Keys(const OrderedMap<std::string, int>& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

TEST(OrderedMap, KeepsInsertionOrderThroughReplaceAndRemove) {
    OrderedMap<std::string, int> map;
    EXPECT_TRUE(map.Add("b", 1));
    EXPECT_TRUE(map.Add("a", 2));
    EXPECT_FALSE(map.Add("b", 3));  // no change
    map.Set("c", 4);
    map.Set("a", 5);  // in place
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(*map.Find("b"), 1);
    EXPECT_EQ(*map.Find(std::string_view("a")), 5);

    EXPECT_TRUE(map.Remove("b"));
    EXPECT_FALSE(map.Remove("b"));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(*map.Find("a"), 5);
    EXPECT_EQ(*map.Find("c"), 4);
    EXPECT_EQ(map.Find("b"), nullptr);
    EXPECT_TRUE(map.Add("b", 6));
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c", "b"}));

    map.Clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.Find("a"), nullptr);
    EXPECT_TRUE(map.Add("a", 7));
    EXPECT_EQ(*map.Find("a"), 7);
}

// Thousands of keys (the index grows many times over, also after a Reserve that was too small),
// every tenth removed: each remaining key finds its own value, the removed ones none.
TEST(OrderedMap, LookupsStayRightAsTheIndexGrowsAndShrinks) {
    OrderedMap<std::string, int> map;
    map.Reserve(10);
    constexpr int COUNT = 5000;
    for (int i = 0; i < COUNT; ++i) ASSERT_TRUE(map.Add("key" + std::to_string(i), i));
    for (int i = 0; i < COUNT; i += 10) ASSERT_TRUE(map.Remove("key" + std::to_string(i)));
    EXPECT_EQ(map.size(), static_cast<std::size_t>(COUNT - COUNT / 10));
    for (int i = 0; i < COUNT; ++i) {
        const int* value = map.Find("key" + std::to_string(i));
        if (i % 10 == 0) {
            EXPECT_EQ(value, nullptr) << i;
        } else {
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(*value, i);
        }
    }
    int previous = -1;
    for (const auto& [key, value] : map) {
        EXPECT_GT(value, previous);
        previous = value;
    }
}

TEST(OrderedMap, EqualWhenTheSameEntriesComeInTheSameOrder) {
    OrderedMap<std::string, int> a;
    OrderedMap<std::string, int> b;
    a.Add("x", 1);
    a.Add("y", 2);
    b.Reserve(100);
    b.Add("x", 1);
    b.Add("y", 2);
    EXPECT_TRUE(a == b);
    b.Remove("x");
    b.Add("x", 1);
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace Fennowcraft
