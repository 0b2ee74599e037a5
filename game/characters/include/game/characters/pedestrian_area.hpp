#pragma once
// The rectangles of the stage that pedestrians walk in ("Pedestrian Area" track objects),
// each with the barrier rails along its edges as its walls, and the list of all of them.
#include <vector>

#include "engine/boxes.hpp"
#include "plat/d3dtypes.hpp"
#include "shared/singleton.hpp"

struct Wall {
    D3DVECTOR m_Start;
    D3DVECTOR m_End;
};

class PedestrianArea {
public:
    // A rail whose two ends both lie nearer than this to one edge is a wall of the area.
    static constexpr float WALL_TOLERANCE = 50.0f;

    PedestrianArea() = default;
    // The area of the object's box; its walls from the rails of the chunks its corners fall
    // in; its outline and walls drawn as debug lines while DebugPedestrians is on.
    PedestrianArea(const c_obj_box& a_Box, int a_Object);

    // Whether the point lies in the rectangle, border included (the height is ignored).
    bool Contains(const D3DVECTOR& a_Point) const;
    // A point of the rectangle drawn with the program's rand.
    D3DVECTOR RandomPoint() const;
    void BuildWalls(int a_Object);

    const c_obj_box& Box() const { return m_Box; }
    const D3DVECTOR& Corner(int a_Index) const { return m_Corners[a_Index]; }
    const std::vector<Wall>& Walls() const { return m_Walls; }
    void ClearWalls() { m_Walls.clear(); }

private:
    c_obj_box m_Box;
    D3DVECTOR m_Corners[4];
    std::vector<Wall> m_Walls;
};

class CAreaList : public Singleton<CAreaList, true> {
public:
    static constexpr int INVALIDAREA = -1;

    ~CAreaList() override = default;

    int Count() const { return static_cast<int>(m_Areas.size()); }
    void Clear() { m_Areas.clear(); }
    const PedestrianArea& First() const { return m_Areas.front(); }
    const PedestrianArea& Last() const { return m_Areas.back(); }

    void Add(const c_obj_box& a_Box, int a_Object);
    // A copy of the area at an index found by FindArea.
    PedestrianArea GetArea(int a_Index) const;
    // The first area that a corner of the box lies in or an edge of the box crosses;
    // INVALIDAREA when none does.
    int FindArea(const c_obj_box& a_Box) const;

private:
    friend class Singleton<CAreaList, true>;
    CAreaList() = default;

    std::vector<PedestrianArea> m_Areas;
};

// A "Pedestrian Area" track object: its area is added to the list and the object is not
// drawn.
void add_pedestrian_area(int a_Object);
