// Regions: the rectangle lists behind visible and update regions stay disjoint and exact.
#include "region.h"

#include <gtest/gtest.h>

using zivo::Region;

// Builds a region from rectangles to add, rectangles to subtract and one to clip with, in that
// order, then checks its area, bounds and stored pieces. A second test probes single points around
// a hole.
TEST(Region, UnionSubtractIntersectKeepExactAreas) {
    struct Case {
        const char* name;
        std::vector<RECT> add, subtract;
        RECT intersect;
        long area;
        RECT bounds;
    } cases[] = {
        {"overlapping union counts the overlap once",
         {{0, 0, 10, 10}, {5, 5, 15, 15}},
         {},
         {-100, -100, 100, 100},
         175,
         {0, 0, 15, 15}},
        {"hole in the middle",
         {{0, 0, 10, 10}},
         {{3, 3, 7, 7}},
         {-100, -100, 100, 100},
         84,
         {0, 0, 10, 10}},
        {"subtracting everything",
         {{0, 0, 10, 10}},
         {{-1, -1, 11, 11}},
         {-100, -100, 100, 100},
         0,
         {0, 0, 0, 0}},
        {"intersection clips",
         {{0, 0, 10, 10}, {20, 0, 30, 10}},
         {},
         {5, 0, 25, 10},
         100,
         {5, 0, 25, 10}},
        {"empty rectangles are ignored",
         {{5, 5, 5, 9}, {0, 0, 2, 2}},
         {{1, 1, 1, 1}},
         {-100, -100, 100, 100},
         4,
         {0, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        Region r;
        for (const RECT& a : c.add) r.add(a);
        for (const RECT& s : c.subtract) r.subtract(s);
        // The rectangle from -100 to 100 encloses the cases that use it, so there this step
        // changes nothing.
        r.intersect(c.intersect);
        // Two 10 by 10 squares sharing 5 by 5 give 100 + 100 - 25 = 175; the 4 by 4 hole leaves
        // 100 - 16 = 84.
        EXPECT_EQ(r.area(), c.area) << c.name;
        RECT b = r.bounds();
        EXPECT_EQ(b.left, c.bounds.left) << c.name;
        EXPECT_EQ(b.top, c.bounds.top) << c.name;
        EXPECT_EQ(b.right, c.bounds.right) << c.name;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.name;
        // Disjoint: the sum of the pieces is the area of their union.
        long sum = 0;
        // Overlapping pieces would be counted twice here: storing the first case's squares whole
        // would sum to 200, not 175.
        for (const RECT& piece : r.rects)
            sum += long(piece.right - piece.left) * (piece.bottom - piece.top);
        EXPECT_EQ(sum, c.area) << c.name;
    }
}

TEST(Region, PointsInAHoleAreOutside) {
    Region r;
    r.add(RECT{0, 0, 10, 10});
    r.subtract(RECT{3, 3, 7, 7});
    EXPECT_TRUE(r.contains(1, 1));
    EXPECT_FALSE(r.contains(5, 5));
    EXPECT_TRUE(r.contains(7, 5));  // right edges are excluded from the hole
    // The region's own right edge is excluded as well, so x = 10 is already outside.
    EXPECT_FALSE(r.contains(10, 5));
}
