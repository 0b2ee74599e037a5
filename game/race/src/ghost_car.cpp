// The ghost car: recorder, playback and the stage's ghost file.
#include "game/race/ghost_car.hpp"

#include <cstdio>
#include <optional>

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/road_records.hpp"
#include "game/race/player_info.hpp"
#include "game/race/race_setup.hpp"
#include "game/race/race_timers.hpp"
#include "game/race/stand_in_cars.hpp"
#include "plat/bytes.hpp"
#include "plat/crt.hpp"
#include "plat/path.hpp"
#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr int kTrackTimer = 3;
constexpr int kGhostAlphaMode = 1;
constexpr std::size_t kMaxGhostFileSize = std::size_t(64) << 20;

// Shared so that a reader's weak reference sees when the finish deletes the ghost.
std::shared_ptr<CGhostCar> g_GhostCarPlay;
std::unique_ptr<CGhostCar> g_GhostCarRecord;
bool g_StageHadGhost = false;

// The player's object matrix (its physics object's when it has one) and chunk; false
// without a player object.
bool player_state(D3DMATRIX& m, int& chunk)
{
    const int p = g_player_object;
    if (p < 0 || p >= main_objects.size() || !main_objects.get_used(p))
        return false;
    const c_obj_main& o = main_objects[p];
    if (o.m_physics != nullptr)
        m = o.m_physics->GetMatrix();
    else if (o.m_object3d >= 0)
        m = d3d_get_object(o.m_object3d).world;
    else
        return false;
    chunk = o.m_chunk;
    return true;
}

bool write_all(std::FILE* f, const std::vector<std::uint8_t>& b)
{
    return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

std::optional<ghostfile::GhostFile> read_stage_ghost(const std::string& file)
{
    // 64 MB hold some 16 hours of records; a larger file is no ghost of a race.
    const auto bytes = plat::read_file(file, kMaxGhostFileSize);
    if (!bytes)
        return std::nullopt;
    return ghostfile::read_ghost_file(*bytes);
}

} // namespace

std::string ghost_stage_name()
{
    const int e = g_RaceInfo.etappe;
    if (e < 0 || e >= static_cast<int>(g_RaceInfo.stages.size()))
        return std::string();
    return g_RaceInfo.stages[static_cast<std::size_t>(e)].name.substr(0, ghostfile::kNameSize);
}

std::string ghost_stage_file()
{
    return ghost_stage_name() + ".gho";
}

bool ghost_file_playable(const ghostfile::GhostFile& f)
{
    return f.header_ok && plat::iequals(f.header.name_text(), ghost_stage_name()) &&
           is_valid_car_type(f.header.car_type) && f.records.size() >= 2 && f.records.back().time > 0;
}

CGhostCar::~CGhostCar()
{
    if (m_File != nullptr)
        std::fclose(m_File);
}

std::unique_ptr<CGhostCar> CGhostCar::Record(const std::string& file)
{
    std::unique_ptr<CGhostCar> g(new CGhostCar());
    g->m_Mode = Mode::Record;
    g->m_Interval = kGhostRecordInterval;
    D3DMATRIX m;
    int chunk = 0;
    player_state(m, chunk);
    g->m_CarType = player_info.car_type;
    g->m_StartChunk = chunk;
    g->m_File = plat::open_file(file, "wb");
    if (g->m_File == nullptr)
        return g;
    ghostfile::Header h;
    h.set_name(ghost_stage_name());
    h.car_type = g->m_CarType;
    h.start_chunk = chunk;
    g->m_Wrote = write_all(g->m_File, ghostfile::write_header(h));
    return g;
}

std::unique_ptr<CGhostCar> CGhostCar::Play(const std::string& file)
{
    const auto f = read_stage_ghost(file);
    if (!f || !ghost_file_playable(*f))
        return nullptr;
    std::unique_ptr<CGhostCar> g(new CGhostCar());
    g->m_Mode = Mode::Play;
    g->m_CarType = f->header.car_type;
    g->m_StartChunk = f->header.start_chunk;
    g->m_Records = f->records;
    const std::size_t n = g->m_Records.size();
    g->m_Interval = g->m_Records[n - 1].time - g->m_Records[n - 2].time;
    g->m_TotalTime = g->m_Records[n - 1].time;
    g->m_Chunk = g->m_StartChunk;
    g->m_Matrix = D3DMATRIX{};
    g->m_Matrix._11 = g->m_Matrix._22 = g->m_Matrix._33 = g->m_Matrix._44 = 1.0f;
    return g;
}

void CGhostCar::AddCar()
{
    if (g_road.chunk_count() <= 0)
        return; // no road loaded: no waypoint to place the car at
    const int chunk = rceng_wrap_chunk(m_StartChunk);
    D3DVECTOR p;
    rceng_get_waypoint_position(&p, chunk, 0, 1);
    p.y += 5.0f;
    m_Object = seam_add_ghost_car(m_CarType, p);
    if (m_Object < 0)
        return;
    c_obj_main& o = main_objects[m_Object];
    o.m_chunk = chunk;
    o.m_prev_chunk = chunk;
    o.m_side = 1;
    o.m_always_handle = 1;
    // Drawn see-through: the engine defers an object with an alpha mode to its list of
    // translucent objects each frame it draws it.
    if (o.m_object3d >= 0)
        d3d_get_object(o.m_object3d).alpha = kGhostAlphaMode;
}

D3DVECTOR CGhostCar::GetPosition() const
{
    return {m_Matrix._41, m_Matrix._42, m_Matrix._43};
}

void CGhostCar::Update()
{
    const int t = clock_get_timer(kTrackTimer);
    if (!m_HasBase) {
        m_HasBase = true;
        m_TimeBase = t;
    }
    m_Elapsed = t - m_TimeBase;
    if (m_Mode == Mode::Record)
        UpdateRecord(t);
    else
        UpdatePlay();
}

void CGhostCar::UpdateRecord(int t)
{
    if (m_File == nullptr || (m_HasLast && t - m_LastRecordTime < m_Interval))
        return;
    D3DMATRIX m;
    int chunk = 0;
    if (!player_state(m, chunk))
        return;
    ghostfile::Record r;
    r.time = m_Elapsed;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.rotation[static_cast<std::size_t>(3 * row + col)] = m.m(row, col);
    r.position = {m._41, m._42, m._43};
    r.chunk = chunk;
    // A recording with a record missing never replaces the stage's ghost.
    if (!write_all(m_File, ghostfile::write_record(r)))
        m_Wrote = false;
    m_HasLast = true;
    m_LastRecordTime = t;
}

void CGhostCar::UpdatePlay()
{
    const std::size_t n = m_Records.size();
    if (n < 2 || m_Next + 1 >= n)
        return; // used up: the ghost stays where it is
    std::size_t i = m_Next;
    while (i > 0 && m_Records[i].time > m_Elapsed)
        --i;
    while (i + 1 < n && m_Records[i + 1].time <= m_Elapsed)
        ++i;
    m_Next = i;
    if (i + 1 >= n)
        return;
    const ghostfile::Record& a = m_Records[i];
    const ghostfile::Record& b = m_Records[i + 1];
    // b lies after elapsed and a not (or a is the first record), so the span is above 0
    // unless elapsed lies before the first record.
    float f = 0.0f;
    if (m_Elapsed >= a.time && b.time > a.time)
        f = static_cast<float>(m_Elapsed - a.time) / static_cast<float>(b.time - a.time);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m_Matrix.m(row, col) = a.rotation[static_cast<std::size_t>(3 * row + col)];
    m_Matrix._41 = a.position[0] + (b.position[0] - a.position[0]) * f;
    m_Matrix._42 = a.position[1] + (b.position[1] - a.position[1]) * f;
    m_Matrix._43 = a.position[2] + (b.position[2] - a.position[2]) * f;
    m_Matrix._14 = m_Matrix._24 = m_Matrix._34 = 0.0f;
    m_Matrix._44 = 1.0f;
    // The file's chunk is wrapped into the stage, as the start chunk is: a corrupt number
    // never reaches the engine's chunk tables.
    m_Chunk = g_road.chunk_count() > 0 ? rceng_wrap_chunk(a.chunk) : a.chunk;
    if (m_Object >= 0) {
        c_obj_main& o = main_objects[m_Object];
        o.m_chunk = m_Chunk;
        o.m_prev_chunk = m_Chunk;
        if (o.m_object3d >= 0) {
            c_3dobject& obj = d3d_get_object(o.m_object3d);
            obj.world = m_Matrix;
            obj.position = GetPosition();
            obj.matrix_mode = 2; // placed by this matrix, not rebuilt from angles
        }
        seam_update_ghost_car_parts(m_Object);
    }
}

void CGhostCar::Close()
{
    if (m_Mode == Mode::Record)
        m_TotalTime = m_Elapsed;
    if (m_File != nullptr) {
        if (std::fclose(m_File) != 0)
            m_Wrote = false;
        m_File = nullptr;
    }
}

void init_ghost_car()
{
    g_GhostCarPlay = CGhostCar::Play(ghost_stage_file());
    g_StageHadGhost = g_GhostCarPlay != nullptr;
    if (g_GhostCarPlay)
        g_GhostCarPlay->AddCar();
    g_GhostCarRecord = CGhostCar::Record(kGhostRecordFile);
}

void ghost_car_update()
{
    if (g_GhostCarPlay)
        g_GhostCarPlay->Update();
    if (g_GhostCarRecord)
        g_GhostCarRecord->Update();
}

void ghost_car_finish()
{
    if (g_GhostCarPlay)
        g_GhostCarPlay->Close();
    if (g_GhostCarRecord) {
        g_GhostCarRecord->Close();
        // Only a recording this run wrote replaces the stage's file, and by a rename over
        // it, so the old ghost stays whole when the rename fails.
        const bool faster =
            !g_StageHadGhost || !g_GhostCarPlay || g_GhostCarRecord->GetTotalTime() < g_GhostCarPlay->GetTotalTime();
        if (g_GhostCarRecord->Wrote() && faster) {
            const std::string from = plat::resolve_path(kGhostRecordFile);
            const std::string to = plat::resolve_path(ghost_stage_file());
            if (std::rename(from.c_str(), to.c_str()) != 0)
                write_debug_log("Ghost car: %s could not replace %s\n", kGhostRecordFile, to.c_str());
        }
    }
    g_GhostCarPlay.reset();
    g_GhostCarRecord.reset();
}

bool ghost_car_playing()
{
    return g_GhostCarPlay != nullptr;
}

CGhostCar* get_ghost_car_play()
{
    QUOR_ASSERT(g_GhostCarPlay != 0);
    return g_GhostCarPlay.get();
}

std::weak_ptr<const CGhostCar> ghost_car_play_ref()
{
    return g_GhostCarPlay;
}

int get_ghost_car_type()
{
    const auto f = read_stage_ghost(ghost_stage_file());
    if (f && ghost_file_playable(*f))
        return f->header.car_type;
    return player_info.car_type;
}

void reset_ghost_car_for_tests()
{
    g_GhostCarPlay.reset();
    g_GhostCarRecord.reset();
    g_StageHadGhost = false;
}

void set_ghost_car_play_for_tests(std::unique_ptr<CGhostCar> ghost)
{
    g_GhostCarPlay = std::move(ghost);
}
