#pragma once
// Frame animations of the animated characters: every frame is a whole mesh, and an
// animation is the ordered list of those meshes with its rate and its default play count.
// CAnimationInfo is one definition line ("prefix;start;end;fps[;count]") and
// load_animation_frames loads the meshes it names ("<prefix>%04d.d3d"), sharing a mesh
// already loaded under the same name.
#include <string>
#include <vector>

class CAnimation {
public:
    static constexpr int AT_LOOPING = -1;
    static constexpr int AT_PINGPONG = -2;

    CAnimation(int a_FramesPerSec, int a_Count);

    void AddFrame(int a_Mesh) { m_FrameList.push_back(a_Mesh); }
    int FrameCount() const { return static_cast<int>(m_FrameList.size()); }
    float GetFrameTime() const { return m_FrameTime; }
    int GetCount() const { return m_Count; }
    // Frame count times frame time.
    float Duration() const { return static_cast<float>(FrameCount()) * m_FrameTime; }
    int GetMesh(int a_Position) const { return m_FrameList[static_cast<std::size_t>(a_Position)]; }

    // The mesh due a_Time seconds into a play with the count (AT_LOOPING, AT_PINGPONG or
    // n >= 0 plays); -1 once a counted play is used up.
    int GetFrame(float a_Time, int a_Count) const;
    // True once a counted play is used up; never for looping and ping-pong.
    bool IsFinished(float a_Time, int a_Count) const;

private:
    int FrameNumber(float a_Time) const;

    std::vector<int> m_FrameList;
    float m_FrameTime;
    int m_Count;
};

// The token positions of a definition line.
enum { AIF_MESHPREFIX = 0, AIF_STARTFRAME, AIF_ENDFRAME, AIF_FRAMESPERSECOND, AIF_NUMBEROFTIMES };

class CAnimationInfo {
public:
    // Parses the line; a bad line fails its assertion (the members keep what was read).
    explicit CAnimationInfo(const std::string& a_Line);
    // False when the line failed one of its assertions.
    bool IsValid() const { return m_Valid; }

    std::string m_MeshPrefix;
    int m_StartFrame = 0;
    int m_EndFrame = 0;
    int m_FramesPerSec = 0;
    int m_NumberOfTimes = 0;

private:
    bool m_Valid = false;
};

// The mesh file of a frame: the prefix followed by the number as "%04d.d3d".
std::string frame_mesh_name(const std::string& a_Prefix, int a_Frame);
// Appends the meshes of the info's frames (counting down when the start is above the end)
// to the animation; false when one could not be loaded (its assertion failed).
bool load_animation_frames(const CAnimationInfo& a_Info, CAnimation& a_Animation);

// Whether the DebugAnimationSystem switch of DEBUG.INI is on.
bool debug_animation_system();
