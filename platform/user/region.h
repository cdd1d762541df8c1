// Regions as lists of disjoint rectangles: the visible regions of windows and their update
// regions. Coordinates are whatever the caller uses (screen or client); rectangles are
// half-open (right and bottom excluded), as RECT is everywhere in the layer.
#pragma once

#include <vector>

#include "platform/types.h"

namespace zivo {

bool rect_empty(const RECT& r);
RECT rect_intersect(const RECT& a, const RECT& b);
RECT rect_union_bounds(const RECT& a, const RECT& b);
RECT rect_offset(RECT r, int dx, int dy);
bool rect_contains(const RECT& r, int x, int y);

struct Region {
    std::vector<RECT> rects;  // disjoint, none empty

    bool empty() const { return rects.empty(); }
    void clear() { rects.clear(); }
    RECT bounds() const;
    void add(const RECT& r);  // union
    void add(const Region& other);
    void subtract(const RECT& r);
    void subtract(const Region& other);
    void intersect(const RECT& r);
    void intersect(const Region& other);
    void offset(int dx, int dy);
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
    long area() const;
};

Region region_from(const RECT& r);

}  // namespace zivo
