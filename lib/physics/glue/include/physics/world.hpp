#pragma once
// The physics world: the kit environment, the factory of physics object types
// ("MapObject", "RealObject", "VehicleObject"), the shared geometries, the materials,
// the unique collision identifiers, the step of the simulation and a text report.
#include <cstdint>
#include <memory>
#include <string>

#include "physics/exception.hpp"
#include "physics/objects.hpp"
#include "physics/vehicle.hpp"
#include "physics_kit/kit.hpp"
#include "plat/d3dtypes.hpp"
#include "shared/factory.hpp"
#include "shared/pointerlist.hpp"

// A named kit material.
class PhysicalMaterial {
public:
    PhysicalMaterial(const std::string& a_Name, float a_Friction, float a_Elasticity)
        : m_Material(a_Friction, a_Elasticity), m_Name(a_Name)
    {
    }
    const kit::Material& Kit() const { return m_Material; }
    const std::string& GetName() const { return m_Name; }

private:
    kit::Material m_Material;
    std::string m_Name;
};

// Two objects may collide exactly when their collision group words share no bit.
class CollisionFilter : public kit::CollisionFilter {
public:
    bool MayCollide(std::uint32_t a_GroupA, std::uint32_t a_GroupB) const override
    {
        return (a_GroupA & a_GroupB) == 0;
    }
};

class PhysicalWorld {
public:
    PhysicalWorld();
    // Destroys the environment when Destroy was not called, then deletes every object
    // the factory made.
    ~PhysicalWorld();
    PhysicalWorld(const PhysicalWorld&) = delete;
    PhysicalWorld& operator=(const PhysicalWorld&) = delete;

    // Registers the three object types, creates the environment (gravity (0, 9.81, 0),
    // internal step a_Step) and the six built-in materials.
    void Init(float a_Step);
    // Deletes the environment (and every kit object with it), then every geometry and
    // every material.
    void Destroy();

    // 1, 2, 4 ... 2^31; the 33rd request throws.
    static std::uint32_t GetUniqueCollisionID();
    // How many identifiers were handed out since the start (or the last reset): 0 .. 32.
    static int CountUniqueCollisionIDs();
    // Test seam: the next identifier is 1 again.
    static void ResetUniqueCollisionIDs();

    // Adds a_DeltaT to the simulation time and lets the kit run to it.
    void Simulate(float a_DeltaT);

    // A new, not initialised object of a registered type (any case), owned by the factory.
    RealObject* CreateObject(const std::string& a_TypeName);
    RealObject* CreateAndInitObject(const std::string& a_TypeName, const PhysicalObjectTemplate& a_Template,
                                    const D3DVECTOR& a_Position);

    PhysicalObject* FindPhysicalObject(const std::string& a_Name);
    // A geometry made as the convex hull of a_Count points: the first three floats of
    // records 32 bytes apart.
    PhysicalObject* CreatePhysicalObject(const std::string& a_Name, int a_Count, const void* a_Vertices);
    // A geometry by kind: 1 a box between a and b, 4 built from triangles, other a box of
    // size a centred at the origin.
    PhysicalObject* CreateShapedPhysicalObject(const std::string& a_Name, int a_Kind, const D3DVECTOR& a_A,
                                               const D3DVECTOR& a_B);

    PhysicalMaterial* FindMaterial(const std::string& a_Name);
    // The first material whose coefficients equal these floats exactly.
    PhysicalMaterial* FindMaterialByCoefficients(float a_Friction, float a_Elasticity);
    PhysicalMaterial* CreateMaterial(const std::string& a_Name, float a_Friction, float a_Elasticity);

    // Appends the report to "PhysicsReport.txt" in the current folder.
    void Report();

    kit::Environment* GetEnvironment() const { return m_Environment.get(); }
    float GetSimulationTime() const { return m_SimulationTime; }
    float GetLastStep() const { return m_LastStep; }
    float GetInputUnitsScale() const { return m_InputUnitsScale; }
    FactoryManager<RealObject>& GetFactory() { return m_Factory; }
    PointerList<PhysicalObject>& GetGeometries() { return m_Geometries; }
    PointerList<PhysicalMaterial>& GetMaterials() { return m_Materials; }

private:
    std::unique_ptr<kit::Environment> m_Environment;
    FactoryManager<RealObject> m_Factory;
    CommonCreator<RealObject, RealObject> m_MapObjectCreator;
    CommonCreator<RealObject, RealObject> m_RealObjectCreator;
    CommonCreator<RealObject, VehicleObject> m_VehicleObjectCreator;
    PointerList<PhysicalObject> m_Geometries;
    PointerList<PhysicalMaterial> m_Materials;
    float m_SimulationTime = 0.0f;
    float m_LastStep = 0.0f;
    float m_InputUnitsScale = kInputUnitsScale;
};

// The program's one world, made at program start.
extern PhysicalWorld g_PhysicalWorld;

// Formats at most 2047 characters and appends them to "PhysicsReport.txt" in the current
// folder; nothing happens when the file does not open.
void WritePhysicsReportLine(const char* a_Format, ...) __attribute__((format(printf, 1, 2)));
