/*
 * Checks the grid path finder on small maps drawn as text, so that the expected routes can be
 * worked out by hand. Map builds the grid by asking a callback for the kind of each cell, FindPath
 * fills a list of points leading to the goal, and two helpers walk that list from the start to
 * measure it or to look for blocked ground. The cases cover detours, breakable walls, closed
 * rooms, diagonal gaps and very large areas.
 */
#include "game/shell/autoplay_navigation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Game::AutoplayNavigation;
using Cell = AutoplayNavigation::Cell;
using Platform::Vector2;

// A map drawn as text, one character per 1 x 1 cell, the first row at z = 0: '.' free, 'w' soft
// (a breakable wall), '#' blocked.
AutoplayNavigation Map(const std::vector<std::string>& rows) {
    AutoplayNavigation map;
    // Needs at least one row, and rows of equal length: the first one sets the width for all of
    // them.
    const auto width = static_cast<float>(rows.front().size());
    const auto height = static_cast<float>(rows.size());
    map.Build({0.0f, 0.0f}, {width, height}, 1.0f, [&](Vector2 p) {
        // Cutting off the fraction turns a point into a cell, so (3.5, 1.5) reads row 1, column 3.
        const char c = rows[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)];
        return c == '#' ? Cell::Blocked : (c == 'w' ? Cell::Soft : Cell::Free);
    });
    return map;
}

float PathLength(Vector2 from, const std::vector<Vector2>& path) {
    float length = 0.0f;
    for (const Vector2& point : path) {
        // The path does not have to hold its start, so the first leg runs from the given point. An
        // empty path has length 0.
        length += std::hypot(point.x - from.x, point.y - from.y);
        from = point;
    }
    return length;
}

bool CrossesBlocked(const AutoplayNavigation& map, Vector2 from, const std::vector<Vector2>& path) {
    for (const Vector2& point : path) {
        // Whole legs are tested, because two free points can still have a wall between them.
        if (!map.LineIsFree(from, point, false)) return true;
        from = point;
    }
    return false;
}

TEST(AutoplayNavigation, GoesRoundAWallAndEndsOnTheGoal) {
    AutoplayNavigation map = Map({
        ".......",
        ".......",
        "#####..",
        ".......",
        ".......",
    });
    std::vector<Vector2> path;
    const Vector2 from{0.5f, 0.5f};
    const Vector2 to{0.7f, 4.2f};
    ASSERT_TRUE(map.FindPath(from, to, path));
    // The goal is off the centre of its cell, (0.5, 4.5), so equality shows that the path ends on
    // the exact point asked for.
    EXPECT_EQ(path.back(), to);
    EXPECT_FALSE(CrossesBlocked(map, from, path));
    // The straight line is about 3.7 long. Round the corners at (5, 2) and (5, 3) it is at least
    // 4.74 + 1 + 4.46 = 10.2, so 9 separates the two.
    EXPECT_GT(PathLength(from, path), 9.0f) << "round the end of the wall at x = 5";
    EXPECT_FALSE(map.LineIsFree(from, to));
}

TEST(AutoplayNavigation, BreaksThroughASoftWallOnlyWhenGoingRoundIsMuchLonger) {
    // In the first map the way round the end of the wall is about 6.8 against 4 straight through,
    // and the detour must still win. In the second the wall spans the whole width, so breaking it
    // is the only way.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        bool throughWall;
    } cases[] = {
        {"short detour", {".....", ".....", "www..", ".....", "....."}, false},
        {"no way round", {".....", ".....", "wwwww", ".....", "....."}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutoplayNavigation map = Map(c.rows);
        std::vector<Vector2> path;
        ASSERT_TRUE(map.FindPath({0.5f, 0.5f}, {0.5f, 4.5f}, path));
        bool soft = false;
        // Only the points of the path are looked at, so a route through the wall must have a point
        // inside it to count.
        for (const Vector2& point : path) soft = soft || map.At(point) == Cell::Soft;
        EXPECT_EQ(soft, c.throughWall);
    }
}

TEST(AutoplayNavigation, NoPathIntoAWalledRoomAndBlockedEndsSnapToTheNearestFreeCell) {
    AutoplayNavigation map = Map({
        ".........",
        "...###...",
        "...#.#...",
        "...###...",
        ".........",
    });
    std::vector<Vector2> path;
    // Start and goal are both free cells, so neither is moved; the room simply has no opening. A
    // failed search must also leave the path empty.
    EXPECT_FALSE(map.FindPath({0.5f, 0.5f}, {4.5f, 2.5f}, path));
    EXPECT_TRUE(path.empty());
    // A goal inside the wall itself moves to a free cell beside it.
    ASSERT_TRUE(map.FindPath({0.5f, 0.5f}, {3.5f, 1.5f}, path));
    EXPECT_NE(map.At(path.back()), Cell::Blocked);
    // The ring around the room is 3 + 2 + 3 = 8 blocked cells out of 9 x 5 = 45.
    EXPECT_NEAR(map.BlockedFraction(), 8.0f / 45.0f, 1e-6f);
}

TEST(AutoplayNavigation, NoCornerCuttingPastBlockedCells) {
    AutoplayNavigation map = Map({
        ".#",
        "#.",
    });
    std::vector<Vector2> path;
    // The two free cells touch only at a corner, with a blocked cell on either side of it, so a
    // diagonal step is not allowed.
    EXPECT_FALSE(map.FindPath({0.5f, 0.5f}, {1.5f, 1.5f}, path));
}

TEST(AutoplayNavigation, LargeAreasGetLargerCells) {
    AutoplayNavigation map;
    int probes = 0;
    // Cells of 0.5 would take 2000 of them along x. Where that is over the limit per side, the
    // cells have to grow; the area must not shrink, which the last check guards with a small
    // allowance for float rounding.
    map.Build({0.0f, 0.0f}, {1000.0f, 10.0f}, 0.5f, [&](Vector2) {
        ++probes;
        return Cell::Free;
    });
    EXPECT_LE(map.Width(), AutoplayNavigation::MAX_CELLS_PER_SIDE);
    EXPECT_EQ(probes, map.Width() * map.Height());
    EXPECT_GE(map.CellSize() * static_cast<float>(map.Width()), 1000.0f * (1.0f - 1e-6f))
        << "it covers the area";
}

}  // namespace
