// Rectangle-list regions: union, subtraction and intersection keep the list disjoint so that
// areas and point tests stay exact.
#include "region.h"

#include <algorithm>

namespace zivo {

// Rectangle arithmetic and the region edits built on it. Adding and subtracting both cut
// rectangles up through subtract_one, while intersecting collects the non-empty overlaps. Empty
// rectangles are filtered out on the way in, and neighbouring pieces are not merged, so a list can
// grow with repeated edits.
bool rect_empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT rect_intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Inputs that miss each other give crossed edges, e.g. x ranges 0-10 and 20-30 give left 20,
    // right 10; these become all zeros.
    if (rect_empty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

RECT rect_union_bounds(const RECT& a, const RECT& b) {
    // An empty input adds nothing, which lets bounds() start from a zero rectangle without pulling
    // the origin into the result.
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT rect_offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool rect_contains(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

Region region_from(const RECT& r) {
    Region g;
    g.add(r);
    return g;
}

RECT Region::bounds() const {
    RECT b{0, 0, 0, 0};
    for (const RECT& r : rects) b = rect_union_bounds(b, r);
    return b;
}

// Pieces of `a` outside `b`: at most four bands (above, below, left, right of the overlap).
static void subtract_one(const RECT& a, const RECT& b, std::vector<RECT>& out) {
    RECT o = rect_intersect(a, b);
    if (rect_empty(o)) {
        out.push_back(a);
        return;
    }
    // The upper and lower bands take the full width of a, the side bands just the height of the
    // overlap, so the pieces are disjoint. Cutting {2,3,6,7} from {0,0,10,10} leaves areas 30, 30,
    // 8 and 16, which is 100 - 16.
    if (a.top < o.top) out.push_back(RECT{a.left, a.top, a.right, o.top});
    if (o.bottom < a.bottom) out.push_back(RECT{a.left, o.bottom, a.right, a.bottom});
    if (a.left < o.left) out.push_back(RECT{a.left, o.top, o.left, o.bottom});
    if (o.right < a.right) out.push_back(RECT{o.right, o.top, a.right, o.bottom});
}

void Region::subtract(const RECT& r) {
    if (rect_empty(r) || rects.empty()) return;
    std::vector<RECT> out;
    out.reserve(rects.size() + 4);
    for (const RECT& a : rects) subtract_one(a, r, out);
    rects.swap(out);
}

void Region::subtract(const Region& other) {
    for (const RECT& r : other.rects) subtract(r);
}

void Region::add(const RECT& r) {
    if (rect_empty(r)) return;
    // Keep the list disjoint: add only the parts of r not yet covered.
    std::vector<RECT> pieces{r};
    // Each pass trims the pieces by one stored rectangle: with {0,0,10,10} present, adding
    // {5,0,15,10} appends {10,0,15,10}.
    for (const RECT& have : rects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) subtract_one(p, have, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void Region::add(const Region& other) {
    for (const RECT& r : other.rects) add(r);
}

void Region::intersect(const RECT& r) {
    std::vector<RECT> out;
    for (const RECT& a : rects) {
        RECT o = rect_intersect(a, r);
        if (!rect_empty(o)) out.push_back(o);
    }
    rects.swap(out);
}

void Region::intersect(const Region& other) {
    std::vector<RECT> out;
    // Both lists are disjoint, so the pairwise overlaps are too; an empty other empties this
    // region.
    for (const RECT& a : rects)
        for (const RECT& b : other.rects) {
            RECT o = rect_intersect(a, b);
            if (!rect_empty(o)) out.push_back(o);
        }
    rects.swap(out);
}

void Region::offset(int dx, int dy) {
    for (RECT& r : rects) r = rect_offset(r, dx, dy);
}

bool Region::contains(int x, int y) const {
    for (const RECT& r : rects)
        if (rect_contains(r, x, y)) return true;
    return false;
}

bool Region::intersects(const RECT& r) const {
    // Sharing just an edge does not count, as that overlap is empty.
    for (const RECT& a : rects)
        if (!rect_empty(rect_intersect(a, r))) return true;
    return false;
}

long Region::area() const {
    long total = 0;
    for (const RECT& r : rects) total += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
    return total;
}

}  // namespace zivo
