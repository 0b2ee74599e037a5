/*
 * Turns a motion's definition line into a list of frame meshes and picks the mesh for an elapsed
 * time. CAnimationInfo parses and checks the line, and load_animation_frames fills a CAnimation
 * from it without looking at m_Valid itself. GetFrame and IsFinished both count frames through
 * FrameNumber, so they agree on when a counted motion is over.
 */
#include "game/characters/animation.hpp"

#include <cstdio>

#include "dx3d/mesh.hpp"
#include "quorsupport/assert.hpp"
#include "shared/settings.hpp"
#include "shared/utils.hpp"
#include "vezaroz/fileio.hpp"

namespace {

// Reports a failed condition through the assertion handler; true when the condition held.
bool check(bool a_Condition, const char* a_Expression, int a_Line, const std::string& a_Message = std::string())
{
    if (!a_Condition)
        GetAssertHandler()(a_Expression, __FILE__, a_Line, a_Message);
    return a_Condition;
}

} // namespace

bool debug_animation_system()
{
    return GetDebugAnimationSystem().GetInt() != 0;
}

// The rate must be above zero, as CAnimationInfo checks; 25 frames a second give 0.04 seconds a
// frame.
CAnimation::CAnimation(int a_FramesPerSec, int a_Count)
    : m_FrameTime(1.0f / static_cast<float>(a_FramesPerSec)), m_Count(a_Count)
{
}

int CAnimation::FrameNumber(float a_Time) const
{
    // The cast drops the fraction: at 20 frames a second, 0.12 seconds is 2.4 frames and gives
    // frame 2, counting from 0.
    return static_cast<int>(static_cast<double>(a_Time) / static_cast<double>(m_FrameTime));
}

int CAnimation::GetFrame(float a_Time, int a_Count) const
{
    if (!check(a_Time >= 0, "a_Time >= 0", __LINE__) ||
        !check(!m_FrameList.empty(), "m_FrameList.Count() > 0", __LINE__))
        return -1;
    const int n = FrameCount();
    const int c = FrameNumber(a_Time);
    int position;
    if (a_Count == AT_LOOPING) {
        position = c % n;
    } else if (a_Count == AT_PINGPONG) {
        // Every second pass runs backwards. With 4 frames, c = 5 is in pass 1 and gives 3 - 1 = 2;
        // c = 3 and c = 4 both give 3, so the end frame shows twice.
        position = (c / n) % 2 == 0 ? c % n : n - 1 - c % n;
    } else {
        // Two rounds of 4 frames end at c = 8. The product is taken in long long because a large
        // count could overflow an int.
        if (static_cast<long long>(c) >= static_cast<long long>(a_Count) * n)
            return -1;
        position = c % n;
    }
    return GetMesh(position);
}

bool CAnimation::IsFinished(float a_Time, int a_Count) const
{
    if (a_Count == AT_LOOPING || a_Count == AT_PINGPONG)
        return false;
    // A count of 0 is finished from the start.
    return static_cast<long long>(FrameNumber(a_Time)) >= static_cast<long long>(a_Count) * FrameCount();
}

CAnimationInfo::CAnimationInfo(const std::string& a_Line)
{
    std::vector<std::string> tokens;
    CString::Tokenize(a_Line, ";,", tokens);
    const int count = static_cast<int>(tokens.size());
    // Leaving here keeps the token reads below within the list.
    if (!check(count == AIF_FRAMESPERSECOND + 1 || count == AIF_NUMBEROFTIMES + 1,
               "(tokens.Count() == AIF_FRAMESPERSECOND + 1) || tokens.Count() == AIF_NUMBEROFTIMES + 1", __LINE__))
        return;
    m_MeshPrefix = tokens[AIF_MESHPREFIX];
    m_StartFrame = StringToInt(tokens[AIF_STARTFRAME]);
    m_EndFrame = StringToInt(tokens[AIF_ENDFRAME]);
    m_FramesPerSec = StringToInt(tokens[AIF_FRAMESPERSECOND]);
    m_NumberOfTimes = count == AIF_NUMBEROFTIMES + 1 ? StringToInt(tokens[AIF_NUMBEROFTIMES]) : 0;
    // The chain stops at the first failure, so a bad line is reported once.
    m_Valid = check(!m_MeshPrefix.empty(), "m_MeshPrefix.length() > 0", __LINE__) &&
              check(m_StartFrame >= 0, "m_StartFrame >= 0", __LINE__) &&
              check(m_EndFrame >= 0, "m_EndFrame >= 0", __LINE__) &&
              check(m_FramesPerSec > 0, "m_FramesPerSec > 0", __LINE__) &&
              check(m_NumberOfTimes == CAnimation::AT_LOOPING || m_NumberOfTimes == CAnimation::AT_PINGPONG ||
                        m_NumberOfTimes >= 0,
                    "m_NumberOfTimes == CAnimation::AT_LOOPING || m_NumberOfTimes == CAnimation::AT_PINGPONG || "
                    "m_NumberOfTimes >= 0",
                    __LINE__);
}

std::string frame_mesh_name(const std::string& a_Prefix, int a_Frame)
{
    char number[32];
    // Frame 7 of prefix "walk" becomes "walk0007.d3d"; numbers above 9999 simply get longer.
    std::snprintf(number, sizeof number, "%04d.d3d", a_Frame);
    return a_Prefix + number;
}

bool load_animation_frames(const CAnimationInfo& a_Info, CAnimation& a_Animation)
{
    // A start above the end loads backwards: 5 to 3 adds 5, 4, 3. The end frame is included, so
    // equal numbers give one frame.
    const int step = a_Info.m_StartFrame <= a_Info.m_EndFrame ? 1 : -1;
    for (int f = a_Info.m_StartFrame;; f += step) {
        const std::string name = frame_mesh_name(a_Info.m_MeshPrefix, f);
        int mesh = d3d_find_mesh(name.c_str());
        // The mesh loader ends the program on a file it cannot open; a missing frame is
        // reported here with its name instead.
        if (mesh < 0 && xvga_file_exist(name.c_str()) != 0)
            mesh = d3d_load_mesh(MESH_TYPE_LVERTEX, name.c_str());
        // On failure the frames added so far stay in the animation.
        if (!check(mesh >= 0, "mesh >= 0", __LINE__, "Unable to load mesh " + name))
            return false;
        a_Animation.AddFrame(mesh);
        if (f == a_Info.m_EndFrame)
            break;
    }
    return true;
}
