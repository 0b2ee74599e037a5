// The path file of the generated stage (stage 0): the start-camera path that comes down
// from high behind the start toward the player's car, and the stage's scripted paths along
// the road: a helicopter over the stage from chunk 20 to chunk 60, a plane and a train
// beside the road, a traffic car that drives the left side's lane again and again, a car
// that merges into the right side, a police car and a civilian car that drive in from the
// land and join traffic, a police car that takes its path, and two exits on the right side
// for traffic (one taken at random, one always).
#include <cmath>
#include <vector>

#include "gen/gen.hpp"
#include "gen/stage_road.hpp"
#include "pathfile/path_file.hpp"

namespace {

using gen::stage_road::P;

// A point `at` chunks along the road (a fraction lies that part of the way to the next
// chunk's entry line), `across` to the driver's right of the centre line and `lift` above
// it.
pathfile::Point road_point(const std::vector<P>& line, double at, double across, double lift)
{
    const int c = static_cast<int>(at);
    const int n = (c + 1) % gen::stage_road::kChunks;
    const double f = at - c;
    const P& a = line[static_cast<std::size_t>(c)];
    const P& b = line[static_cast<std::size_t>(n)];
    const P la = gen::stage_road::lateral(line, c), lb = gen::stage_road::lateral(line, n);
    const double lx = la.x + (lb.x - la.x) * f, lz = la.z + (lb.z - la.z) * f;
    const double ll = std::sqrt(lx * lx + lz * lz);
    return {0, static_cast<float>(a.x + (b.x - a.x) * f + lx / ll * across),
            static_cast<float>(a.y + (b.y - a.y) * f + lift),
            static_cast<float>(a.z + (b.z - a.z) * f + lz / ll * across)};
}

struct Spot {
    double chunk;
    double across;
    double lift;
};

pathfile::Path path(const std::vector<P>& line, int type, int trigger, int end, int time,
                    const std::vector<Spot>& spots)
{
    pathfile::Path p;
    p.type = type;
    p.trigger_chunk = trigger;
    p.end_chunk = end;
    p.time = time;
    for (const Spot& s : spots)
        p.points.push_back(road_point(line, s.chunk, s.across, s.lift));
    return p;
}

// The speed word of a path car: its path's length over it gives the car's speed on the
// path (length / (word x 0.001) x 0.1).
void set_path_speed(pathfile::Path& p, double speed)
{
    double length = 0;
    for (std::size_t i = 1; i < p.points.size(); ++i) {
        const double dx = p.points[i].x - p.points[i - 1].x, dy = p.points[i].y - p.points[i - 1].y,
                     dz = p.points[i].z - p.points[i - 1].z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    p.time = static_cast<int>(std::lround(length * 100.0 / speed));
}

} // namespace

RUZI_GEN_STEP(game_paths)
{
    const std::vector<P> line = gen::stage_road::centre_line();
    constexpr double kRail = gen::stage_road::kRail;
    constexpr double kGap = 0.5; // the middle of a barrier's opening, in chunks

    pathfile::Path camera;
    camera.type = 1;
    camera.time = 4000;
    camera.points = {
        {0, 0.0f, 160.0f, -400.0f},
        {0, 60.0f, 110.0f, -300.0f},
        {0, 40.0f, 70.0f, -200.0f},
        {0, 0.0f, 45.0f, -120.0f},
    };
    std::vector<pathfile::Path> paths = {camera};
    // The helicopter follows the road on its left, climbing and dipping.
    paths.push_back(
        path(line, 5, 20, 60, 40000,
             {{22, -250, 150}, {30, -250, 190}, {38, -300, 160}, {46, -250, 210}, {54, -250, 170}, {60, -250, 150}}));
    // The plane crosses high beside the road on its left.
    paths.push_back(path(line, 7, 6, 30, 15000, {{8, -600, 250}, {16, -600, 270}, {24, -600, 260}, {30, -600, 250}}));
    // The train runs on the land on the left of the straight after the S-bend.
    paths.push_back(path(line, 4, 64, 100, 25000, {{64, -170, 0}, {70, -170, 0}, {76, -170, 0}, {80, -170, 0}}));
    // The looping traffic car drives the left side's inner lane, against the chunk order.
    paths.push_back(path(line, 6, 4, 0, 8000, {{14, -20, 2}, {12, -20, 2}, {10, -20, 2}, {8, -20, 2}}));
    // The cars that drive onto the road or leave it cross the right shoulder through the
    // middle of an opening of the barrier (gen::stage_road::right_rail_open, kGap chunks past
    // the opening's chunk), on the stage's straights, from or to the land; each turn of their
    // paths is a gentle one (at most about 20 degrees), which a car takes at its path's speed.
    // A car merges from the land into the right side's inner lane.
    paths.push_back(
        path(line, 10, 117, 0, 1000, {{119.5, 170, 2}, {121 + kGap, kRail, 2}, {123, 60, 2}, {124.5, 20, 2}}));
    // A police car and a civilian car drive in from the land and join the right side.
    pathfile::Path police =
        path(line, 13, 101, 0, 0, {{103, 170, 2}, {105 + kGap, kRail, 2}, {107, 60, 2}, {109, 60, 2}});
    set_path_speed(police, 60.0);
    paths.push_back(police);
    pathfile::Path civilian = path(line, 21, 40, 0, 0, {{42, 170, 2}, {44 + kGap, kRail, 2}, {46, 60, 2}, {48, 60, 2}});
    set_path_speed(civilian, 50.0);
    paths.push_back(civilian);
    // A police car that takes its path onto the road.
    paths.push_back(path(line, 2, 110, 0, 3000, {{112, 170, 2}, {114 + kGap, kRail, 2}, {116, 60, 2}, {119, 60, 2}}));
    // Exits off the right side, each ending on the land: one taken by half the traffic, one
    // by all of it. A car takes an exit four chunks (48 m) before the exit's first point: it
    // steers gently towards it from its lane and has the room to brake from the road's top
    // speed to the exit's before it turns off.
    paths.push_back(path(line, 11, 66, 0, 1000, {{70, 60, 2}, {71 + kGap, kRail, 2}, {73, 150, 2}, {74.5, 170, 2}}));
    paths.push_back(path(line, 12, 72, 0, 1000, {{76, 50, 2}, {77 + kGap, kRail, 2}, {79, 150, 2}, {80.5, 170, 2}}));
    ctx.write_bytes("Game/etappe00.pth", pathfile::write_path_file(paths));
}
