#pragma once
// Short-term avoidance: a phantom volume in front of an agent's car that the physics kit
// fills with the bodies entering it; each frame the bodies closing in from ahead give a
// weighted steering correction away from where they will pass the car's nose.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

class CAIObject;
class RealObject;
class PhysicsPhantom;

class CAIPhantomObject {
public:
    CAIPhantomObject();
    virtual ~CAIPhantomObject();
    CAIPhantomObject(const CAIPhantomObject&) = delete;
    CAIPhantomObject& operator=(const CAIPhantomObject&) = delete;

    // Builds the volume (car axes: back face at z = -length/2, front face at +length/2, from
    // y = 1 to height + 1) as a body of `collisionGroup` that collides with nothing.
    void Create(const std::string& name, std::uint32_t collisionGroup, float backWidth, float frontWidth, float height,
                float length);
    // Moves the volume and restarts the walk over the bodies inside it.
    void SetPlacement(const D3DVECTOR& position, const D3DMATRIX& matrix);
    int GetObjectCount() const;
    // The next body inside, from the last one listed down; null at the end.
    RealObject* NextObject();
    // The twelve edges as one-frame debug lines.
    void Draw() const;

    int GetVertexCount() const { return m_VertexCount; }
    const D3DVECTOR& GetVertex(int i) const { return m_Vertexs[static_cast<std::size_t>(i)]; }
    const D3DVECTOR& GetPosition() const { return m_Position; }
    RealObject* GetPhysicalObject() const { return m_PhysicalObject; }

private:
    int m_VertexCount = 0;
    std::vector<D3DVECTOR> m_Vertexs;
    RealObject* m_PhysicalObject = nullptr;
    std::unique_ptr<PhysicsPhantom> m_Phantom;
    std::vector<RealObject*> m_Objects;
    bool m_HasObjects = false;
    int m_ObjectIterator = -1;
    D3DVECTOR m_Position{0, 0, 0};
    D3DMATRIX m_Matrix;
};

class CAIShortTerm {
public:
    // Reads AIShortTerm.ini (the owner's agent type section and [General]) and creates the
    // phantom "PhantomObject" in `collisionGroup`.
    CAIShortTerm(CAIObject* owner, std::uint32_t collisionGroup);
    virtual ~CAIShortTerm();
    CAIShortTerm(const CAIShortTerm&) = delete;
    CAIShortTerm& operator=(const CAIShortTerm&) = delete;

    void Update();
    bool IsActive() const { return m_Active != 0; }
    float GetSteerPart() const { return m_SteerPart; }
    CAIPhantomObject& GetPhantom() { return m_Phantom; }

private:
    CAIObject* m_Owner;
    CAIPhantomObject m_Phantom;
    std::uint8_t m_Active = 0;
    float m_SteerPart = 0.0f;
    float m_HalfLength = 0.0f;
    float m_MaxOffsetSpeed = 50.0f;
    float m_SteerFactor = 5.0f;
};
