// The per-layer broadphase grid against brute force: whatever the colliders do (move a little or
// far, change layer or size, leave and come back), a search reports every collider it should,
// once, with its key, and nothing that lies clearly apart from what was searched.

#include "platform/physics/detail/broadphase_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Platform::PhysicsDetail {
namespace {

// One bit for each of the layers 0 to 31.
constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;

// The shift is done on an unsigned value, so layer 31 gives 0x80000000 without signed overflow.
// The layer must lie in 0 to 31.
constexpr std::uint32_t Bit(int layer) { return 1u << static_cast<unsigned>(layer); }

using Hit = std::pair<std::uint32_t, std::uint64_t>;  // index, key
using Ids = std::vector<std::uint32_t>;

// Keeps the hits as reported, duplicates and keys included, so that callers can check both.
std::vector<Hit> QueryHits(const BroadphaseGrid& grid, const Vector3& min, const Vector3& max,
                           std::uint32_t mask) {
    std::vector<Hit> hits;
    grid.Query(min, max, mask,
               [&](std::uint32_t index, std::uint64_t key) { hits.emplace_back(index, key); });
    return hits;
}

// Same as QueryHits for a segment thickened by radius; a radius of 0 makes it a plain line.
std::vector<Hit> SegmentHits(const BroadphaseGrid& grid, const Vector3& from, const Vector3& to, float radius,
                             std::uint32_t mask) {
    std::vector<Hit> hits;
    grid.QuerySegment(from, to, radius, mask,
                      [&](std::uint32_t index, std::uint64_t key) { hits.emplace_back(index, key); });
    return hits;
}

// Sorted indices of the hits; an index reported twice fails the calling test.
Ids Sorted(const std::vector<Hit>& hits) {
    Ids ids;
    for (const Hit& hit : hits) ids.push_back(hit.first);
    std::sort(ids.begin(), ids.end());
    // After sorting, equal indices are neighbours, so one equal pair is enough to reveal a
    // duplicate.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a collider was reported twice";
    return ids;
}

Ids Found(const BroadphaseGrid& grid, const Vector3& min, const Vector3& max, std::uint32_t mask) {
    return Sorted(QueryHits(grid, min, max, mask));
}

Ids Crossed(const BroadphaseGrid& grid, const Vector3& from, const Vector3& to, float radius,
            std::uint32_t mask) {
    return Sorted(SegmentHits(grid, from, to, radius, mask));
}

// Nine significant digits tell any two floats apart, so the coordinates in a failure message can
// be typed back in exactly.
std::string Text(const Vector3& v) {
    std::ostringstream out;
    out.precision(9);
    out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
    return out.str();
}

// ---- Reference geometry, in double so that it is not subject to the rounding it judges ----

double D(float value) { return static_cast<double>(value); }

struct Aabb {
    double min[3];
    double max[3];
};

// Widens the box by the given amount on each side. A negative amount shrinks it and may turn it
// inside out: a side of 1 shrunk by 0.6 runs from 0.6 to 0.4. Crosses rejects such a box.
Aabb Grown(const Vector3& min, const Vector3& max, double by) {
    Aabb box{};
    for (int axis = 0; axis < 3; ++axis) {
        box.min[axis] = D(min[axis]) - by;
        box.max[axis] = D(max[axis]) + by;
    }
    return box;
}

// Boxes that merely share a face count as overlapping, because only a strict gap on some axis
// separates them. Infinite bounds work too, as nothing here but comparisons is done.
bool Overlaps(const Aabb& box, const Vector3& min, const Vector3& max) {
    for (int axis = 0; axis < 3; ++axis) {
        if (box.min[axis] > D(max[axis]) || box.max[axis] < D(min[axis])) return false;
    }
    return true;
}

// Slab test: on each axis, finds the part of the segment, as fractions 0 to 1 of its length, that
// lies between the two faces, and intersects these parts. Going from 0 to 10 on an axis where the
// box spans 2 to 4 leaves 0.2 to 0.4. The segment crosses if something remains after the third
// axis.
bool Crosses(const Aabb& box, const Vector3& from, const Vector3& to) {
    double enter = 0.0;
    double leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        // A box shrunk until it is inside out has no points. Without this check the swap below
        // would put its faces in order and make it look solid.
        if (box.min[axis] > box.max[axis]) return false;
        const double start = D(from[axis]);
        const double delta = D(to[axis]) - start;
        // No movement on this axis: dividing by delta is impossible, so the start either lies
        // between the faces for the whole segment or never does.
        if (delta == 0.0) {
            if (start < box.min[axis] || start > box.max[axis]) return false;
            continue;
        }
        double t0 = (box.min[axis] - start) / delta;
        double t1 = (box.max[axis] - start) / delta;
        // When moving towards lower coordinates, the high face is reached first.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // Equality passes, so touching the box at a single point still counts as crossing it.
        if (enter > leave) return false;
    }
    return true;
}

// Largest absolute coordinate, which sets how coarse float rounding is around that point.
double Magnitude(const Vector3& v) {
    return std::max({std::fabs(D(v.x)), std::fabs(D(v.y)), std::fabs(D(v.z))});
}

// ---- The model check ----

// The grid grows stored boxes by 1e-3 per side; a report is only wrong when it is further away
// than that plus the rounding of storing the grown box.
constexpr double PAD = 1e-3;
// Twice PAD, so a report may lie up to 2e-3 outside the searched box before it counts as wrong.
constexpr double SURELY_APART = 2e-3;

// Layers in use: the lowest and highest, and a few between.
constexpr int LAYERS[] = {0, 1, 2, 5, 17, 31};
constexpr int LAYER_COUNT = static_cast<int>(std::size(LAYERS));

// The order matters, since Mutate casts random numbers to this type: Pick(3) gives an Actor, Crate
// or Wall, and Pick(5) gives the first five, leaving out Remote.
enum class Kind { Actor, Crate, Wall, Ground, Outlier, Remote };

// What the grid should hold for one index. After a removal only present is cleared; the rest keeps
// its last values, so that searches can still be aimed at the place a collider has left.
struct Collider {
    bool present = false;
    int layer = 0;
    Vector3 centre{0.0f};
    Vector3 half{0.0f};
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    std::uint64_t key = 0;
};

// Keeps a plain array of colliders next to the grid. Place and Mutate change both together,
// RandomQuery and RandomSegment choose a search, and Verify compares the grid's reports with a
// scan of the whole array. Grid changes must go through these methods, or the two drift apart and
// the checks fail for no good reason.
class BroadphaseGridModel : public ::testing::Test {
protected:
    // The random helpers draw from one generator, so adding, dropping or moving a single draw
    // changes everything that follows it in the run.
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(_rng); }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(_rng); }
    bool Coin() { return Pick(2) == 0; }
    float Sign() { return Coin() ? 1.0f : -1.0f; }
    int RandomLayer() { return LAYERS[Pick(LAYER_COUNT)]; }

    // Half extents by kind. Actors, outliers and remote colliders share the small upright shape of
    // the default case, while walls are 60 long and grounds 600 wide, to cover very different
    // sizes.
    Vector3 HalfOf(Kind kind) {
        switch (kind) {
            case Kind::Crate:
                return {Uniform(0.5f, 10.0f), Uniform(0.5f, 3.0f), Uniform(0.5f, 10.0f)};
            case Kind::Wall:
                return Coin() ? Vector3(30.0f, 2.0f, 0.5f) : Vector3(0.5f, 2.0f, 30.0f);
            case Kind::Ground:
                return {300.0f, 0.5f, 300.0f};
            default:
                return {Uniform(0.3f, 0.6f), 0.9f, Uniform(0.3f, 0.6f)};
        }
    }

    Vector3 CentreOf(Kind kind) {
        switch (kind) {
            case Kind::Ground:
                // With a half height of 0.5, this puts the top of the ground at height 0.
                return {Uniform(-20.0f, 20.0f), -0.5f, Uniform(-20.0f, 20.0f)};
            case Kind::Outlier:
                // Far on one or both axes, so the clamped border rows and columns both fill.
                return {Coin() ? Sign() * 1.0e5f + Uniform(-50.0f, 50.0f) : Uniform(-100.0f, 100.0f),
                        Uniform(0.0f, 2.0f), Sign() * 1.0e5f + Uniform(-50.0f, 50.0f)};
            case Kind::Remote:
                // At 1e7 neighbouring floats are 1 apart, so the box of a small collider is
                // rounded to whole units and may even have no width on X or Z.
                return {Sign() * 1.0e7f, Uniform(0.0f, 2.0f), Sign() * 1.0e7f};
            default:
                return {Uniform(-200.0f, 200.0f), Uniform(0.0f, 3.0f), Uniform(-200.0f, 200.0f)};
        }
    }

    // Adds the collider or replaces it in place, in the model first and then in the grid. The box
    // is computed once, and the grid gets the very same floats that the reference tests use later,
    // so no rounding difference comes from here.
    void Place(std::uint32_t index, int layer, const Vector3& centre, const Vector3& half) {
        Collider& c = _model[index];
        c.present = true;
        c.layer = layer;
        c.centre = centre;
        c.half = half;
        c.min = centre - half;
        c.max = centre + half;
        // Multiplying a running counter by an odd number modulo 2^64 never maps two counts to the
        // same key. Each placement thus has a key of its own, and a report with an old one shows
        // up.
        c.key = ++_keys * 0x9E3779B97F4A7C15ull;
        _grid.Set(index, layer, c.min, c.max, c.key);
    }

    // Makes one random change to the collider at this index. The thresholds split 0 to 99 into
    // shares: for a present collider 30% small steps, 12% jumps, 12% layer changes, 10% resizes
    // about the centre, 6% resizes about the low corner, 6% removals, 10% key changes, and 14% a
    // step and a layer change together.
    void Mutate(std::uint32_t index) {
        Collider& c = _model[index];
        const int op = Pick(100);
        if (!c.present) {
            if (op < 50) {
                // Remote colliders do not return this way; they appear at the start and through
                // the jumps below.
                const Kind kind = static_cast<Kind>(Pick(5));
                Place(index, RandomLayer(), CentreOf(kind), HalfOf(kind));
            } else {
                _grid.Remove(index);  // already out: must change nothing
            }
            return;
        }
        const Vector3 step(Uniform(-1.5f, 1.5f), Uniform(-0.2f, 0.2f), Uniform(-1.5f, 1.5f));
        if (op < 30) {
            Place(index, c.layer, c.centre + step, c.half);
        } else if (op < 42) {
            // Of 20 values, 0 sends it to the remote range, 1 to 3 to the outliers and the other
            // 16 to the ordinary area. It keeps its size, so even a ground can end up far out.
            const int where = Pick(20);
            const Kind kind = where == 0 ? Kind::Remote : where < 4 ? Kind::Outlier : Kind::Actor;
            Place(index, c.layer, CentreOf(kind), c.half);
        } else if (op < 54) {
            Place(index, RandomLayer(), c.centre, c.half);
        } else if (op < 64) {
            // Across the line between colliders kept in cells and those kept in the layer's list.
            const Kind kind = static_cast<Kind>(Pick(3));
            Place(index, c.layer, c.centre, HalfOf(kind));
        } else if (op < 70) {
            // Wider, narrower or of another size class about its low corner: it keeps the cell
            // it is filed in while the searches that must find it start further out.
            const Kind kind = static_cast<Kind>(Pick(3));
            const Vector3 half = HalfOf(kind);
            // Taking the low corner plus the new half size as the centre leaves the low corner
            // where it was, apart from rounding.
            Place(index, c.layer, c.min + half, half);
        } else if (op < 76) {
            c.present = false;
            _grid.Remove(index);
        } else if (op < 86) {
            Place(index, c.layer, c.centre, c.half);  // same box, new key
        } else {
            Place(index, RandomLayer(), c.centre + step, c.half);
        }
    }

    std::uint32_t RandomIndex() { return static_cast<std::uint32_t>(Pick(static_cast<int>(_model.size()))); }

    // Draws until it hits a present collider, so at least one must exist or this never returns.
    const Collider& RandomPresent() {
        for (;;) {
            const Collider& c = _model[RandomIndex()];
            if (c.present) return c;
        }
    }

    // Mixes one layer, a few layers, all of them, masks with no or unused layers, and fully random
    // bits.
    std::uint32_t RandomMask() {
        switch (Pick(6)) {
            case 0:
            case 1:
                return Bit(RandomLayer());
            case 2: {
                std::uint32_t mask = 0;
                // Two or three draws that may repeat a layer, so the mask can hold fewer layers
                // than draws.
                for (int i = 0, n = 2 + Pick(2); i < n; ++i) mask |= Bit(RandomLayer());
                return mask;
            }
            case 3:
                return ALL_LAYERS;
            case 4:
                // A mask of 0 must find nothing, and an unused layer in the mask must neither add
                // hits nor disturb the other one.
                return Coin() ? 0u : Bit(9) | Bit(RandomLayer());  // 9 never holds a collider
            default:
                return static_cast<std::uint32_t>(_rng());
        }
    }

    // Every collider on the searched layers that `must` accepts is reported once with its key;
    // every report is on a searched layer and accepted by `may`.
    template <typename Must, typename May>
    void Verify(const std::vector<Hit>& hits, std::uint32_t mask, const std::string& what, Must&& must,
                May&& may) {
        // Counts reports per index. The first loop judges what was reported and the second looks
        // for what is missing. Between the bounds of must and may lies a band where either answer
        // is accepted.
        std::vector<int> seen(_model.size(), 0);
        for (const auto& [index, key] : hits) {
            // Fatal, because an index out of range would be used on both arrays just below. It
            // leaves only this function; the test loop stops through HasFailure.
            ASSERT_LT(index, _model.size()) << what;
            const Collider& c = _model[index];
            EXPECT_EQ(++seen[index], 1) << what << ": collider " << index << " reported twice";
            EXPECT_TRUE(c.present && (mask & Bit(c.layer)) != 0)
                << what << ": collider " << index << " reported though not on a searched layer";
            EXPECT_EQ(key, c.key) << what << ": collider " << index << " reported with a stale key";
            EXPECT_TRUE(may(c)) << what << ": collider " << index << " " << Text(c.min) << "-" << Text(c.max)
                                << " reported though apart";
        }
        for (std::uint32_t index = 0; index < _model.size(); ++index) {
            const Collider& c = _model[index];
            if (!c.present || (mask & Bit(c.layer)) == 0 || !must(c)) continue;
            // Counts the hits that were demanded, so the test can show at the end that the
            // searches were not mostly empty.
            ++_required;
            EXPECT_EQ(seen[index], 1) << what << ": collider " << index << " on layer " << c.layer << " "
                                      << Text(c.min) << "-" << Text(c.max) << " missed";
        }
    }

    // Requires each collider whose exact box overlaps or touches the searched one, and forbids
    // those that stay apart even when grown by SURELY_APART.
    void CheckQuery(const Vector3& min, const Vector3& max, std::uint32_t mask, const std::string& kind) {
        std::ostringstream what;
        what << "round " << _round << ", " << kind << " query " << Text(min) << "-" << Text(max) << " mask 0x"
             << std::hex << mask;
        // A box search is comparisons only, so the pad is the whole of the grid's slack.
        Verify(
            QueryHits(_grid, min, max, mask), mask, what.str(),
            [&](const Collider& c) { return Overlaps(Grown(c.min, c.max, 0.0), min, max); },
            [&](const Collider& c) { return Overlaps(Grown(c.min, c.max, SURELY_APART), min, max); });
    }

    void CheckSegment(const Vector3& from, const Vector3& to, float radius, std::uint32_t mask,
                      const std::string& kind) {
        std::ostringstream what;
        what.precision(9);
        what << "round " << _round << ", " << kind << " segment " << Text(from) << "-" << Text(to)
             << " radius " << radius << " mask 0x" << std::hex << mask;
        // The grid's slab test runs in float. Its rounding grows with the coordinates: the pad
        // covers it near the origin, far out the rounding is allowed to go either way.
        const double reach = std::max({Magnitude(from), Magnitude(to), D(radius)});
        // Allowed rounding error, eight float steps relative to the largest coordinate involved.
        // At 1000 that is about 0.00095, still below PAD; at 1e5 it is about 0.095, far above it.
        const auto slack = [&](const Collider& c) {
            return 8.0 * D(FLT_EPSILON) * std::max({reach, Magnitude(c.min), Magnitude(c.max)});
        };
        Verify(
            SegmentHits(_grid, from, to, radius, mask), mask, what.str(),
            [&](const Collider& c) {
                // Near the origin the slack stays below PAD, so the maximum is 0 and the full
                // radius is required. At 1e5 the box is grown by the radius less about 0.094, and
                // with a radius of 0 it shrinks, so only a clear crossing is demanded.
                return Crosses(Grown(c.min, c.max, D(radius) - std::max(0.0, slack(c) - PAD)), from, to);
            },
            [&](const Collider& c) {
                // The allowed side gets the whole slack on top of the radius and the fixed margin,
                // so the band of accepted answers widens on both sides with distance.
                return Crosses(Grown(c.min, c.max, D(radius) + SURELY_APART + slack(c)), from, to);
            });
    }

    // Picks one of seven cases evenly; the small box near a collider takes two of them. The others
    // aim at exact touches, wide regions, the far border, long strips and boxes that cover
    // everything.
    void RandomQuery() {
        switch (Pick(7)) {
            case 0:
            case 1: {
                const Collider& c = _model[RandomIndex()];  // present or not: near where it is or was
                const Vector3 centre =
                    c.centre + Vector3(Uniform(-3.0f, 3.0f), Uniform(-1.0f, 1.0f), Uniform(-3.0f, 3.0f));
                const Vector3 half(Uniform(0.05f, 3.0f), Uniform(0.05f, 2.0f), Uniform(0.05f, 3.0f));
                CheckQuery(centre - half, centre + half, RandomMask(), "small");
                return;
            }
            case 2: {
                // Touching a face exactly: the collider must be found.
                const Collider& c = RandomPresent();
                const int axis = Pick(3);
                // Starts from a box half the collider's size around its centre, which overlaps it
                // safely on the two axes that are not moved to the face.
                Vector3 min = c.centre - c.half * 0.5f;
                Vector3 max = c.centre + c.half * 0.5f;
                if (Coin()) {
                    // Uses the stored face value itself, with no arithmetic, so the two boxes
                    // share exactly this coordinate.
                    min[axis] = c.max[axis];
                    max[axis] = c.max[axis] + Uniform(0.1f, 2.0f);
                } else {
                    max[axis] = c.min[axis];
                    min[axis] = c.min[axis] - Uniform(0.1f, 2.0f);
                }
                // Half the time the collider's own layer is searched, so that the touch is sure to
                // be demanded; a random mask may leave that layer out.
                CheckQuery(min, max, Coin() ? Bit(c.layer) : RandomMask(), "face-touching");
                return;
            }
            case 3: {
                const Vector3 centre(Uniform(-250.0f, 250.0f), Uniform(-1.0f, 3.0f),
                                     Uniform(-250.0f, 250.0f));
                const Vector3 half(Uniform(5.0f, 80.0f), Uniform(0.5f, 3.0f), Uniform(5.0f, 80.0f));
                CheckQuery(centre - half, centre + half, RandomMask(), "region");
                return;
            }
            case 4: {
                const Vector3 centre = CentreOf(Kind::Outlier);
                // Either a small box among the outliers or one up to 4000 wide that takes in many
                // border cells.
                const float side = Coin() ? Uniform(1.0f, 10.0f) : Uniform(50.0f, 2000.0f);
                const Vector3 half(side, 3.0f, side);
                CheckQuery(centre - half, centre + half, RandomMask(), "far");
                return;
            }
            case 5: {
                // A strip across the whole plane, through the clamped borders on both sides.
                const float at = Uniform(-200.0f, 200.0f);
                const float width = Uniform(0.1f, 4.0f);
                if (Coin()) {
                    // Reaches past the remote colliders at 1e7 on both sides. The other branch
                    // does the same along Z with infinite bounds, which must not upset the choice
                    // of cells.
                    CheckQuery({-2.0e7f, -10.0f, at}, {2.0e7f, 10.0f, at + width}, RandomMask(), "strip");
                } else {
                    CheckQuery({at, -10.0f, -INFINITY}, {at + width, 10.0f, INFINITY}, RandomMask(), "strip");
                }
                return;
            }
            default:
                if (Coin()) {
                    CheckQuery(Vector3(-INFINITY), Vector3(INFINITY), RandomMask(), "everything");
                } else {
                    CheckQuery(Vector3(-2.0e7f), Vector3(2.0e7f), RandomMask(), "huge");
                }
                return;
        }
    }

    // Half of the segments are plain lines and half have a thickness. Nine cases follow, from
    // ordinary segments to ones built to touch a box at a single point.
    void RandomSegment() {
        const float radius = Coin() ? 0.0f : Uniform(0.05f, 2.5f);
        const std::uint32_t mask = RandomMask();
        switch (Pick(9)) {
            case 0: {
                const Vector3 from(Uniform(-250.0f, 250.0f), Uniform(-1.0f, 3.0f), Uniform(-250.0f, 250.0f));
                const Vector3 to(Uniform(-250.0f, 250.0f), Uniform(-1.0f, 3.0f), Uniform(-250.0f, 250.0f));
                CheckSegment(from, to, radius, mask, "random");
                return;
            }
            case 1: {
                const Collider& c = _model[RandomIndex()];
                const Vector3 from =
                    c.centre + Vector3(Uniform(-4.0f, 4.0f), Uniform(-2.0f, 2.0f), Uniform(-4.0f, 4.0f));
                const Vector3 to =
                    from + Vector3(Uniform(-4.0f, 4.0f), Uniform(-1.0f, 1.0f), Uniform(-4.0f, 4.0f));
                CheckSegment(from, to, radius, mask, "short");
                return;
            }
            case 2: {
                const Collider& c = _model[RandomIndex()];
                const Vector3 at =
                    c.centre + Vector3(Uniform(-2.0f, 2.0f), Uniform(-1.5f, 1.5f), Uniform(-2.0f, 2.0f));
                // With both ends equal, all three axes take the no-movement path, and the search
                // becomes a test of one point grown by the radius.
                CheckSegment(at, at, radius, mask, "zero-length");
                return;
            }
            case 3: {
                const Collider& c = _model[RandomIndex()];
                const Vector3 from =
                    c.centre + Vector3(Uniform(-3.0f, 3.0f), Uniform(-1.5f, 1.5f), Uniform(-3.0f, 3.0f));
                // Changing one coordinate of a copy leaves the other two differences exactly 0,
                // which is where a division by the direction would go wrong.
                Vector3 to = from;
                to[Pick(3)] += Uniform(-30.0f, 30.0f);
                CheckSegment(from, to, radius, mask, "axis-parallel");
                return;
            }
            case 4: {
                // Sliding along a face at exactly the radius from it.
                const Collider& c = RandomPresent();
                const int axis = Pick(3);
                // Picks one of the two other axes: for axis 1, the sum 2 or 3 modulo 3 gives axis
                // 2 or 0.
                const int along = (axis + 1 + Pick(2)) % 3;
                Vector3 from = c.centre;
                from[axis] = Coin() ? c.max[axis] + radius : c.min[axis] - radius;
                Vector3 to = from;
                // Runs from at or before the low side to at or past the high side, so the whole
                // length of the face is followed.
                from[along] = c.min[along] - Uniform(0.0f, 3.0f);
                to[along] = c.max[along] + Uniform(0.0f, 3.0f);
                CheckSegment(from, to, radius, Coin() ? Bit(c.layer) : mask, "grazing");
                return;
            }
            case 5: {
                // Ending exactly on a face, coming from outside at a slant: the exact answer is a
                // touch at the very end, which float rounding of the crossing may put past it.
                const Collider& c = RandomPresent();
                const int axis = Pick(3);
                Vector3 to = c.centre + c.half * Vector3(Uniform(-0.9f, 0.9f), Uniform(-0.9f, 0.9f),
                                                         Uniform(-0.9f, 0.9f));
                const bool high = Coin();
                to[axis] = high ? c.max[axis] : c.min[axis];
                Vector3 from =
                    to + Vector3(Uniform(-20.0f, 20.0f), Uniform(-5.0f, 5.0f), Uniform(-20.0f, 20.0f));
                // Moves the start at least 0.5 out from the chosen face, so the segment meets the
                // box only at its end.
                from[axis] = to[axis] + (high ? 1.0f : -1.0f) * Uniform(0.5f, 20.0f);
                // The radius is 0 here, since a thickened segment would reach the box before its
                // end and the exact touch would be lost.
                CheckSegment(from, to, 0.0f, Coin() ? Bit(c.layer) : mask, "ending on a face");
                return;
            }
            case 6: {
                // Through an edge of the grown box, at a slant that touches it there only: the
                // exact answer is a touch, which float rounding of the crossing may lose.
                const Collider& c = RandomPresent();
                const int a = Pick(3);
                const int b = (a + 1 + Pick(2)) % 3;
                const float sa = Sign(), sb = Sign();
                Vector3 edge = c.centre + c.half * Vector3(Uniform(-0.9f, 0.9f), Uniform(-0.9f, 0.9f),
                                                           Uniform(-0.9f, 0.9f));
                // Puts the point on two faces of the grown box at once, which is on the edge they
                // share; the third coordinate stays inside the box.
                edge[a] = sa > 0.0f ? c.max[a] + radius : c.min[a] - radius;
                edge[b] = sb > 0.0f ? c.max[b] + radius : c.min[b] - radius;
                Vector3 direction(0.0f);
                // Moves outward across one face and inward across the other. With both signs
                // positive, the points before the edge are too high on b and those after it too
                // high on a, so the edge point alone belongs to the box. The third component stays
                // 0.
                direction[a] = sa * static_cast<float>(1 + Pick(7));
                direction[b] = -sb * static_cast<float>(1 + Pick(7));
                Vector3 from = edge - direction * Uniform(0.1f, 3.0f);
                Vector3 to = edge + direction * Uniform(0.1f, 3.0f);
                // Reversing the segment must not change the answer, so both directions are tried.
                if (Coin()) std::swap(from, to);
                CheckSegment(from, to, radius, Coin() ? Bit(c.layer) : mask, "through an edge");
                return;
            }
            case 7: {
                // Runs along X from beyond the outliers on one side to beyond those on the other,
                // either through the ordinary area or through the far rows.
                const float z = Coin() ? Uniform(-200.0f, 200.0f) : Sign() * 1.0e5f + Uniform(-50.0f, 50.0f);
                const Vector3 from(-2.0e5f, Uniform(0.0f, 2.0f), z);
                const Vector3 to(2.0e5f, Uniform(0.0f, 2.0f), z + Uniform(-10.0f, 10.0f));
                CheckSegment(from, to, radius, mask, "long");
                return;
            }
            default: {
                const Collider& c = RandomPresent();
                // Starts on the opposite side of the origin, half as far out again, and ends at
                // the collider's centre. For a remote collider, the segment covers 2.5e7 on X and
                // on Z.
                const Vector3 from = -c.centre * 1.5f;
                CheckSegment(from, c.centre, radius, mask, "from afar");
                return;
            }
        }
    }

    // The fixed seed makes a failure repeat on the next run with the same standard library; the
    // distributions may give other numbers with another one.
    std::mt19937 _rng{20241223u};
    BroadphaseGrid _grid;
    std::vector<Collider> _model = std::vector<Collider>(320);
    std::uint64_t _keys = 0;
    // A member rather than a loop variable, so that the failure messages can name the round.
    int _round = 0;
    long long _required = 0;
};

TEST_F(BroadphaseGridModel, SearchesMatchBruteForceThroughRandomChanges) {
    // A level: two grounds, walls and crates, a crowd of actors, far outliers (enough of them to
    // grow each layer's grid to its cap) and two a hundred times further out still. The last
    // indices start out empty.
    std::uint32_t next = 0;
    // Fills consecutive indices, because next is shared by the calls. A negative layer stands for
    // a random one for each collider.
    const auto add = [&](Kind kind, int count, int layer) {
        for (int i = 0; i < count; ++i, ++next) {
            Place(next, layer >= 0 ? layer : RandomLayer(), CentreOf(kind), HalfOf(kind));
        }
    };
    add(Kind::Ground, 1, 0);
    add(Kind::Ground, 1, 5);
    add(Kind::Wall, 10, -1);
    add(Kind::Crate, 40, -1);
    add(Kind::Actor, 220, -1);
    for (int layer : LAYERS) add(Kind::Outlier, 4, layer);
    add(Kind::Remote, 1, 1);
    add(Kind::Remote, 1, 2);
    // The calls above place 298 colliders, so indices 298 to 319 of the 320 start out empty, and
    // Mutate can add to them.
    ASSERT_LT(next, _model.size());

    // Each round makes 24 changes and then 60 searches, so a mistake in the grid's records is met
    // soon after the change that caused it.
    for (_round = 0; _round < 200; ++_round) {
        for (int i = 0; i < 24; ++i) Mutate(RandomIndex());
        for (int i = 0; i < 30; ++i) {
            RandomQuery();
            RandomSegment();
            // Stops at the first mismatch. Later changes would build on a grid that is already
            // wrong and bury the useful message.
            if (HasFailure()) return;
        }
        // Checks membership for all indices, including those that the random searches did not
        // happen to reach.
        for (std::uint32_t index = 0; index < _model.size(); ++index) {
            ASSERT_EQ(_grid.Contains(index), _model[index].present)
                << "round " << _round << ", collider " << index;
        }
    }
    // The searches must have had something to find for the comparison to mean anything.
    EXPECT_GT(_required, 50000);

    // Also removes indices that are already out. Afterwards neither kind of search may find
    // anything left behind.
    for (std::uint32_t index = 0; index < _model.size(); ++index) _grid.Remove(index);
    EXPECT_EQ(Found(_grid, Vector3(-INFINITY), Vector3(INFINITY), ALL_LAYERS), Ids{});
    EXPECT_EQ(Crossed(_grid, Vector3(-3.0e7f), Vector3(3.0e7f), 10.0f, ALL_LAYERS), Ids{});
}

// ---- Edge cases ----

// A few colliders in one layer, so that one-cell searches go through the cells rather than the
// short scan over every collider.
void AddNeighbours(BroadphaseGrid& grid, int layer, std::uint32_t firstIndex) {
    // Six unit boxes with low corners at X 10, 13 and so on to 25, all at Z 10 to 11. That keeps
    // them clear of the probes near the origin, and each key equals its index.
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float x = 10.0f + 3.0f * static_cast<float>(i);
        grid.Set(firstIndex + i, layer, {x, 0.0f, 10.0f}, {x + 1.0f, 1.0f, 11.0f}, firstIndex + i);
    }
}

constexpr Vector3 UNIT_MIN{0.0f, 0.0f, 0.0f};
constexpr Vector3 UNIT_MAX{1.0f, 1.0f, 1.0f};
const Vector3 PROBE_MIN{0.4f, 0.4f, 0.4f};  // within one cell
const Vector3 PROBE_MAX{0.6f, 0.6f, 0.6f};

TEST(BroadphaseGrid, RemovingAnAbsentColliderChangesNothing) {
    BroadphaseGrid grid;
    AddNeighbours(grid, 3, 20);
    grid.Set(4, 3, UNIT_MIN, UNIT_MAX, 44);
    // Covers the probed spot just like collider 4, so a removal that fails or hits the wrong one
    // changes the result there.
    grid.Set(9, 3, {0.2f, 0.0f, 0.2f}, {0.8f, 1.0f, 0.8f}, 99);
    grid.Set(11, 3, {-100.0f, -1.0f, -100.0f}, {100.0f, 0.0f, 100.0f}, 111);  // spans many cells
    grid.Set(12, 3, {-100.0f, -1.0f, 50.0f}, {100.0f, 3.0f, 51.0f}, 121);
    EXPECT_FALSE(grid.Contains(2));

    grid.Remove(2);     // below indices in use, never added
    grid.Remove(5000);  // beyond every index
    grid.Remove(9);
    // The second removal finds the index known to the grid but no longer in it, a different state
    // from an index that was never added. The same is done below for a collider that spans many
    // cells.
    grid.Remove(9);
    grid.Remove(11);
    grid.Remove(11);

    EXPECT_TRUE(grid.Contains(4));
    EXPECT_TRUE(grid.Contains(12));
    EXPECT_FALSE(grid.Contains(9));
    EXPECT_FALSE(grid.Contains(11));
    EXPECT_FALSE(grid.Contains(2));
    EXPECT_FALSE(grid.Contains(5000));
    const auto hits = QueryHits(grid, PROBE_MIN, PROBE_MAX, ALL_LAYERS);
    ASSERT_EQ(Sorted(hits), (Ids{4}));
    EXPECT_EQ(hits[0].second, 44u);
    // Collider 11 spanned this region too, so it would appear here if its removal had not worked.
    EXPECT_EQ(Found(grid, {-200.0f, -5.0f, 40.0f}, {200.0f, 5.0f, 60.0f}, Bit(3)), (Ids{12}));
    EXPECT_EQ(Found(grid, {9.0f, 0.0f, 9.0f}, {30.0f, 1.0f, 12.0f}, Bit(3)), (Ids{20, 21, 22, 23, 24, 25}));

    // An index may be used again after removal, with a new key.
    grid.Set(9, 3, {0.2f, 0.0f, 0.2f}, {0.8f, 1.0f, 0.8f}, 98);
    EXPECT_TRUE(grid.Contains(9));
    EXPECT_EQ(Found(grid, PROBE_MIN, PROBE_MAX, ALL_LAYERS), (Ids{4, 9}));

    for (std::uint32_t index : {4u, 9u, 12u, 20u, 21u, 22u, 23u, 24u, 25u}) grid.Remove(index);
    EXPECT_EQ(Found(grid, Vector3(-INFINITY), Vector3(INFINITY), ALL_LAYERS), Ids{});
}

// Removes in three orders, so that the collider taken out is at times the first, the last or one
// in the middle of whatever holds it. After each removal the rest must still be found, both all
// together and spot by spot.
TEST(BroadphaseGrid, RemovingCollidersOneByOneLeavesTheRestOfTheirLayer) {
    struct Case {
        const char* name;
        std::uint32_t inCells;  // each in a cell of its own along +x
        std::uint32_t inList;   // each spanning all of them
    };
    const Case cases[] = {{"only in cells", 6, 0}, {"only in the list", 0, 4}, {"both", 5, 3}};
    constexpr int LAYER = 12;
    for (const Case& c : cases) {
        const std::uint32_t count = c.inCells + c.inList;
        Ids forward(count);
        for (std::uint32_t i = 0; i < count; ++i) forward[i] = i;
        // Reverse order, last added first.
        Ids backward(forward.rbegin(), forward.rend());
        Ids oddsFirst;
        // Odd indices first and then the even ones: for six colliders that is 1, 3, 5, 0, 2, 4.
        for (std::uint32_t i = 1; i < count; i += 2) oddsFirst.push_back(i);
        for (std::uint32_t i = 0; i < count; i += 2) oddsFirst.push_back(i);
        for (const Ids& order : {forward, backward, oddsFirst}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", removing from " << order.front());
            BroadphaseGrid grid;
            const auto cellOf = [](std::uint32_t i) {
                // Corners are 2 apart and the boxes 0.6 wide, so collider 1 spans 2.2 to 2.8 on X
                // and does not touch its neighbours.
                return Vector3(2.0f * static_cast<float>(i) + 0.2f, 0.2f, 0.2f);
            };
            for (std::uint32_t i = 0; i < count; ++i) {
                if (i < c.inCells) {
                    grid.Set(i, LAYER, cellOf(i), cellOf(i) + 0.6f, i);
                } else {
                    // Indices from inCells upwards get this wide box, which covers the spots of
                    // the small ones.
                    grid.Set(i, LAYER, {-50.0f, 0.0f, -1.0f}, {50.0f, 1.0f, 1.0f}, i);
                }
            }
            // Starts in ascending order, and erasing keeps it so, which lets it be compared
            // directly with the sorted results.
            Ids remaining = forward;
            for (std::uint32_t removed : order) {
                grid.Remove(removed);
                remaining.erase(std::find(remaining.begin(), remaining.end(), removed));
                EXPECT_EQ(Found(grid, Vector3(-INFINITY), Vector3(INFINITY), Bit(LAYER)), remaining);
                for (std::uint32_t i = 0; i < c.inCells; ++i) {
                    Ids expected;
                    for (std::uint32_t left : remaining) {
                        // At spot i, the small collider i is expected if it is still in, together
                        // with the wide ones that remain. In the case "both", once 0 is gone, spot
                        // 0 must give 5, 6 and 7.
                        if (left == i || left >= c.inCells) expected.push_back(left);
                    }
                    EXPECT_EQ(Found(grid, cellOf(i) + 0.2f, cellOf(i) + 0.4f, Bit(LAYER)), expected)
                        << "at " << i;
                }
            }
        }
    }
}

// Layers just outside 0 to 31 and far outside, then two indices too large to be stored. None may
// change an empty grid or one that is in use.
TEST(BroadphaseGrid, SetWithALayerOutOfRangeOrAnIndexTooLargeIsIgnored) {
    const std::pair<std::uint32_t, int> cases[] = {
        {3, -1}, {3, 32}, {3, 1000}, {3, INT_MIN}, {1u << 30, 0}, {0xFFFFFFFFu, 7},
    };
    for (const auto& [index, layer] : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << index << ", layer " << layer);
        BroadphaseGrid grid;
        grid.Set(index, layer, UNIT_MIN, UNIT_MAX, 1);
        EXPECT_FALSE(grid.Contains(index));
        EXPECT_EQ(Found(grid, Vector3(-INFINITY), Vector3(INFINITY), ALL_LAYERS), Ids{});

        // One already in the grid stays where it was.
        const Vector3 elsewhere(50.0f, 0.0f, 50.0f);
        grid.Set(3, 4, UNIT_MIN, UNIT_MAX, 2);
        // In the first four cases this is the same index 3 with a bad layer, so the call must
        // neither move the collider, remove it, nor change its key. In the last two it is a
        // different index.
        grid.Set(index, layer, elsewhere, elsewhere + UNIT_MAX, 3);
        EXPECT_TRUE(grid.Contains(3));
        const auto hits = QueryHits(grid, PROBE_MIN, PROBE_MAX, Bit(4));
        ASSERT_EQ(Sorted(hits), (Ids{3}));
        EXPECT_EQ(hits[0].second, 2u);
        EXPECT_EQ(Found(grid, elsewhere, elsewhere + UNIT_MAX, ALL_LAYERS), Ids{});
    }
}

// Moves collider 7 between layers with one Set call and no Remove before it. The cases combine
// small boxes kept in cells with wide ones kept in the layer's list, because each is taken out and
// put in differently.
TEST(BroadphaseGrid, AColliderMovedToAnotherLayerIsFoundOnlyThere) {
    const Vector3 smallMin = UNIT_MIN, smallMax = UNIT_MAX;
    const Vector3 bigMin(-40.0f, 0.0f, -40.0f), bigMax(40.0f, 1.0f, 40.0f);
    struct Case {
        const char* name;
        Vector3 beforeMin, beforeMax, afterMin, afterMax;
    };
    const Case cases[] = {
        {"in cells to cells", smallMin, smallMax, smallMin, smallMax},
        {"in cells to cells elsewhere", smallMin, smallMax, smallMin + 7.0f, smallMax + 7.0f},
        {"in cells to list", smallMin, smallMax, bigMin, bigMax},
        {"in list to list", bigMin, bigMax, bigMin, bigMax},
        {"in list to cells", bigMin, bigMax, smallMin, smallMax},
    };
    constexpr int OLD = 3, NEW = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadphaseGrid grid;
        AddNeighbours(grid, OLD, 20);
        grid.Set(1, OLD, {0.3f, 0.0f, 0.3f}, {0.7f, 1.0f, 0.7f}, 10);     // shares the probed cell
        grid.Set(2, OLD, {-50.0f, 0.0f, 0.2f}, {50.0f, 1.0f, 0.8f}, 20);  // in the layer's list
        grid.Set(7, OLD, c.beforeMin, c.beforeMax, 70);
        // Must take the collider out of the old layer by itself; a leftover entry there would be
        // reported with key 70.
        grid.Set(7, NEW, c.afterMin, c.afterMax, 71);

        EXPECT_TRUE(grid.Contains(7));
        // A small box just inside the low corner of the new place: at 0.4 to 0.6 for a unit box at
        // the origin, and at -39.6 to -39.4 on X and Z for the wide one.
        const Vector3 probeMin = c.afterMin + 0.4f, probeMax = c.afterMin + 0.6f;
        for (const auto& [min, max] :
             {std::pair{probeMin, probeMax}, std::pair{Vector3(-1e3f), Vector3(1e3f)}}) {
            SCOPED_TRACE(Text(min) + "-" + Text(max));
            const Ids onOld = Found(grid, min, max, Bit(OLD));
            // The old layer still holds other colliders that may show up here, so only the absence
            // of 7 is checked.
            EXPECT_EQ(std::count(onOld.begin(), onOld.end(), 7u), 0);
            const Ids onNew = Found(grid, min, max, Bit(NEW));
            EXPECT_EQ(onNew, (Ids{7}));
        }
        // The two that shared the old cell and list must survive the move, and so must the row of
        // neighbours checked next.
        EXPECT_EQ(Found(grid, PROBE_MIN, PROBE_MAX, Bit(OLD)), (Ids{1, 2}));
        EXPECT_EQ(Found(grid, {9.0f, 0.0f, 9.0f}, {30.0f, 1.0f, 12.0f}, Bit(OLD)),
                  (Ids{20, 21, 22, 23, 24, 25}));
        const auto both = QueryHits(grid, probeMin, probeMax, Bit(OLD) | Bit(NEW));
        // Searching both layers at once would report the collider twice if it were still filed in
        // the old one.
        ASSERT_EQ(std::count_if(both.begin(), both.end(), [](const Hit& hit) { return hit.first == 7; }), 1);
        EXPECT_EQ(
            std::find_if(both.begin(), both.end(), [](const Hit& hit) { return hit.first == 7; })->second,
            71u);
        // Comes in at a slant from 5 units below on each axis and ends inside the box, so the
        // segment search is checked on the new layer as well.
        EXPECT_EQ(Crossed(grid, probeMin - 5.0f, probeMax, 0.0f, Bit(NEW)), (Ids{7}));

        grid.Remove(7);
        EXPECT_EQ(Found(grid, Vector3(-1e3f), Vector3(1e3f), Bit(NEW)), Ids{});
    }
}

// Places a collider far away so that the layer's grid has to grow, then checks that those filed
// before the growth are still found at their old places.
TEST(BroadphaseGrid, GrowingTheGridKeepsFindingWhatItHeld) {
    struct Case {
        const char* name;
        Vector3 far;
        bool arrivesByMoving;  // the far one first sits at the origin and then jumps
    };
    const Case cases[] = {
        {"1000 along +x", {1000.0f, 0.0f, 0.0f}, false},
        {"1000 along -z", {0.0f, 0.0f, -1000.0f}, false},
        {"1000 diagonally", {-1000.0f, 0.0f, 1000.0f}, false},
        {"just past the first grid", {40.0f, 0.0f, -40.0f}, false},
        {"far beyond the cap", {1.0e7f, 0.0f, -1.0e7f}, false},
        {"jumps 1000 along +x", {1000.0f, 0.0f, 0.0f}, true},
        {"jumps far beyond the cap", {-1.0e7f, 0.0f, 3.0e5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadphaseGrid grid;
        grid.Set(1, 0, UNIT_MIN, UNIT_MAX, 10);
        AddNeighbours(grid, 0, 20);
        if (c.arrivesByMoving) grid.Set(2, 0, {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, 20);
        // In the moving cases this replaces the box set near the origin, so a single call both
        // leaves a cell and makes the grid grow.
        grid.Set(2, 0, c.far, c.far + UNIT_MAX, 21);
        // More jumps further out, so that the grid grows several times over.
        for (int i = 1; i <= 4; ++i) {
            // Doubles the distance each time, to 2, 4, 8 and 16 times the first: from 1000 out to
            // 16000.
            const Vector3 further = c.far * static_cast<float>(1 << i);
            grid.Set(30u + static_cast<std::uint32_t>(i), 0, further, further + UNIT_MAX,
                     30u + static_cast<std::uint32_t>(i));
        }

        // Collider 2 has left the origin in the moving cases, so only 1 may be found here.
        EXPECT_EQ(Found(grid, PROBE_MIN, PROBE_MAX, Bit(0)), (Ids{1}));
        EXPECT_EQ(Crossed(grid, {-5.0f, 0.5f, 0.5f}, {5.0f, 0.5f, 0.5f}, 0.0f, Bit(0)), (Ids{1}));
        // At 1e7 the floats are 1 apart, so adding 0.4 rounds to the low side of the box and 0.6
        // to its high side. The probe then spans the box exactly on X and still has to find it.
        EXPECT_EQ(Found(grid, c.far + 0.4f, c.far + 0.6f, Bit(0)), (Ids{2}));
        EXPECT_EQ(Found(grid, {9.0f, 0.0f, 9.0f}, {30.0f, 1.0f, 12.0f}, Bit(0)),
                  (Ids{20, 21, 22, 23, 24, 25}));

        // Added after the growth, next to the first.
        grid.Set(3, 0, {1.5f, 0.0f, 0.0f}, {2.5f, 1.0f, 1.0f}, 30);
        // Spans 0.5 to 1.6 on X, reaching the first box, which ends at 1, and the new one, which
        // starts at 1.5.
        EXPECT_EQ(Found(grid, {0.5f, 0.5f, 0.5f}, {1.6f, 0.6f, 0.6f}, Bit(0)), (Ids{1, 3}));
        EXPECT_EQ(Found(grid, Vector3(-INFINITY), Vector3(INFINITY), Bit(0)),
                  (Ids{1, 2, 3, 20, 21, 22, 23, 24, 25, 31, 32, 33, 34}));
    }
}

// A search starts as far below the box it searches as the widest collider in the grid is wide,
// since colliders are filed by their low corner. One that is resized about that corner keeps its
// cell, and the searches along its new sides must still reach it.
TEST(BroadphaseGrid, AColliderResizedAboutItsLowCornerIsFoundAlongItsNewSides) {
    struct Case {
        const char* name;
        // Both sizes start at the same low corner, so only the far sides move when the second Set
        // replaces the first.
        float before, after;  // side of its square footprint
    };
    const Case cases[] = {
        {"widened within a fine cell", 0.3f, 1.9f},
        {"widened to the coarse cells", 0.3f, 9.0f},
        {"widened to the list", 0.3f, 40.0f},
        {"narrowed", 1.9f, 0.3f},
    };
    constexpr int LAYER = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadphaseGrid grid;
        // A crowd of small ones elsewhere, enough for the layer to file them in cells.
        for (std::uint32_t i = 0; i < 16; ++i) {
            // A four by four square of low corners from -20 to -14 on X and Z, well away from the
            // resized collider.
            const Vector3 at(-20.0f + 2.0f * static_cast<float>(i % 4), 0.0f,
                             -20.0f + 2.0f * static_cast<float>(i / 4));
            grid.Set(100 + i, LAYER, at, at + Vector3(0.3f, 1.0f, 0.3f), 100 + i);
        }
        const Vector3 low(0.5f, 0.0f, 0.5f);
        grid.Set(1, LAYER, low, low + Vector3(c.before, 1.0f, c.before), 10);
        // Same index, layer and low corner; only the size and the key differ.
        grid.Set(1, LAYER, low, low + Vector3(c.after, 1.0f, c.after), 11);

        const Vector3 high = low + Vector3(c.after, 1.0f, c.after);
        // How far each probe below reaches into the box, so that it overlaps by just 0.05 at the
        // side or corner being tested.
        constexpr float IN = 0.05f;
        const std::pair<Vector3, Vector3> touching[] = {
            {{high.x - IN, 0.4f, low.z + 0.1f}, {high.x + 0.5f, 0.6f, low.z + 0.2f}},  // far side on X
            {{low.x + 0.1f, 0.4f, high.z - IN}, {low.x + 0.2f, 0.6f, high.z + 0.5f}},  // far side on Z
            {{high.x - IN, 0.4f, high.z - IN}, {high.x + 0.5f, 0.6f, high.z + 0.5f}},  // far corner
            {{low.x - 0.5f, 0.4f, low.z - 0.5f}, {low.x + IN, 0.6f, low.z + IN}},      // low corner
        };
        for (const auto& [min, max] : touching) {
            const auto hits = QueryHits(grid, min, max, Bit(LAYER));
            ASSERT_EQ(Sorted(hits), (Ids{1})) << Text(min) << "-" << Text(max);
            EXPECT_EQ(hits[0].second, 11u);
        }
        // Starts 0.1 past the far sides, more than the grid's own padding. Y is lowered by 0.5 to
        // stay at the collider's height, so that only X and Z keep the two apart.
        const Vector3 beyond = high + Vector3(0.1f, -0.5f, 0.1f);
        EXPECT_EQ(Found(grid, beyond, beyond + Vector3(0.5f), Bit(LAYER)), Ids{});
        if (c.before > c.after) {
            const Vector3 oldHigh = low + Vector3(c.before, 1.0f, c.before);
            // The narrowed box now ends at 0.8 while the old one reached 2.4, so a probe from 2.2
            // to 2.4 must find nothing.
            EXPECT_EQ(Found(grid, oldHigh - Vector3(0.2f), oldHigh, Bit(LAYER)), Ids{});
        }
    }
}

// Searches skip the cells marked empty, a word of 64 at a time: cells emptied and filled again,
// on both sides of the word boundaries, must be searched again, and only those.
TEST(BroadphaseGrid, CellsEmptiedAndFilledAgainAreSearchedAgain) {
    constexpr int LAYER = 2;
    constexpr int CELLS = 150;  // along one row of fine cells: more than two words' worth
    const auto cornerOf = [](int cell) {
        // One collider corner per cell, 2 apart and centred on the origin: cell 0 starts at X
        // -149.5 and cell 149 at 148.5.
        return Vector3(2.0f * static_cast<float>(cell - CELLS / 2) + 0.5f, 0.0f, 0.5f);
    };
    BroadphaseGrid grid;
    std::vector<int> where(CELLS, -1);  // by collider: its cell, or -1 when out
    // Files the collider in the grid and records its cell together, so that the expected results
    // can be worked out from the record alone.
    const auto put = [&](std::uint32_t index, int cell) {
        grid.Set(index, LAYER, cornerOf(cell), cornerOf(cell) + Vector3(0.5f, 1.0f, 0.5f), index);
        where[index] = cell;
    };
    const auto check = [&](const char* stage) {
        // Starting at every seventh cell shifts the ranges against the word boundaries, so they
        // begin at many different bits of a word.
        for (int first = 0; first < CELLS; first += 7) {
            // Ranges of 1, 2, 31, 64, 65 and 66 cells, plus one up to the end of the row. The
            // lengths around 64 cover a whole word and the step into the next one.
            for (int last : {first, first + 1, first + 30, first + 63, first + 64, first + 65, CELLS - 1}) {
                if (last >= CELLS) continue;
                Ids expected;
                for (std::uint32_t i = 0; i < CELLS; ++i) {
                    if (where[i] >= first && where[i] <= last) expected.push_back(i);
                }
                // From just inside the first cell's box to just inside the last one's. The next
                // box starts 2 further on, so the neighbours stay out of reach.
                EXPECT_EQ(Found(grid, cornerOf(first) + 0.1f, cornerOf(last) + 0.2f, Bit(LAYER)), expected)
                    << stage << ": cells " << first << " to " << last;
            }
        }
    };
    for (std::uint32_t i = 0; i < CELLS; ++i) put(i, static_cast<int>(i));
    check("all filled");
    // Leaves words with every second bit set, so a search has to skip single empty cells between
    // filled ones.
    for (std::uint32_t i = 0; i < CELLS; i += 2) {
        grid.Remove(i);
        where[i] = -1;
    }
    check("every other emptied");
    for (std::uint32_t i = 1; i < CELLS; i += 2) {
        grid.Remove(i);
        where[i] = -1;
    }
    check("all emptied");
    for (std::uint32_t i = 0; i < CELLS; i += 3) put(i, static_cast<int>(i));
    check("every third filled again");
    // Moves each collider without removing it first, so one call empties a cell and fills the
    // next. The highest goes from 147 to 148, still inside the row.
    for (std::uint32_t i = 0; i < CELLS; i += 3) put(i, static_cast<int>(i) + 1);
    check("each moved to the next cell");
}

// A layer with only a few colliders keeps them in a list; past that it files them in cells, and
// once it empties it starts over with a list. Every collider is found throughout.
TEST(BroadphaseGrid, ALayerKeepsFindingItsCollidersAsItFillsAndEmpties) {
    struct Case {
        const char* name;
        float side;
    };
    // Two sizes, so that colliders leaving the short list are filed in cells of different sizes.
    const Case cases[] = {{"small ones", 0.5f}, {"middle-sized ones", 6.0f}};
    constexpr int LAYER = 7;
    constexpr std::uint32_t COUNT = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BroadphaseGrid grid;
        const auto lowOf = [](std::uint32_t i) {
            // Rows of five, 13 apart on X and Z. Even the boxes 6 wide do not meet, so a probe
            // inside one can find only that one.
            return Vector3(13.0f * static_cast<float>(i % 5) - 30.0f, 0.0f,
                           13.0f * static_cast<float>(i / 5) - 30.0f);
        };
        // Stays ascending, because colliders are added in index order and removed from the front,
        // so it can be compared with sorted results.
        Ids present;
        const auto check = [&](const std::string& stage) {
            SCOPED_TRACE(stage);
            EXPECT_EQ(Found(grid, Vector3(-1e3f), Vector3(1e3f), Bit(LAYER)), present);
            for (std::uint32_t i : present) {
                // Near the high corner, the point furthest from the low corner by which the
                // collider is filed, so a search that starts too late would miss it.
                const Vector3 inside = lowOf(i) + Vector3(c.side * 0.9f, 0.5f, c.side * 0.9f);
                EXPECT_EQ(Found(grid, inside, inside + 0.05f, Bit(LAYER)), (Ids{i}));
            }
        };
        // The second round begins with a layer that has been filled and emptied, which must behave
        // like a new one.
        for (int round = 0; round < 2; ++round) {
            for (std::uint32_t i = 0; i < COUNT; ++i) {
                grid.Set(i, LAYER, lowOf(i), lowOf(i) + Vector3(c.side, 1.0f, c.side), i);
                present.push_back(i);
                // Checking after each single change catches the exact count at which the layer
                // switches from its list to cells, wherever that is.
                check("added " + std::to_string(i));
            }
            for (std::uint32_t i = 0; i < COUNT; ++i) {
                grid.Remove(i);
                present.erase(present.begin());
                check("removed " + std::to_string(i));
            }
        }
    }
}

}  // namespace
}  // namespace Platform::PhysicsDetail
