/*
 * Owns the simulation: the kit environment, the shapes and materials, and the factory that makes
 * game objects by type name. Init registers the creators and sets up the environment, after which
 * objects can be made and Simulate moves the time forward. Destroy drops the environment before
 * the shapes and materials its bodies may use. Collision IDs come from one counter shared by all
 * worlds in the process, and the report functions append the current state to a text file.
 */
#include "physics/world.hpp"

#include <bit>
#include <cstdarg>
#include <cstdio>

#include "plat/crt.hpp"
#include "plat/path.hpp"

namespace {

constexpr const char* kSource = "physics/PhysicalWorld";

// The process-wide identifier counter.
std::uint32_t s_NextCollisionID = 1;

const char* const kSeparator = "================================================\n";

// Tests the value after the first digit, so 0 gives "0" and not an empty string; 5 gives "101".
std::string Binary(std::uint32_t value)
{
    std::string s;
    do {
        s.insert(s.begin(), char('0' + (value & 1)));
        value >>= 1;
    } while (value);
    return s;
}

} // namespace

PhysicalWorld g_PhysicalWorld;

PhysicalWorld::PhysicalWorld() = default;

PhysicalWorld::~PhysicalWorld()
{
    // Without Destroy the environment goes first, so no kit object outlives its owner.
    if (m_Environment)
        Destroy();
    // The objects go before the creators. The creators are members of this world, so the factory
    // has to forget their addresses before they are destroyed.
    while (m_Factory.Objects().Count() > 0)
        m_Factory.RemoveObject(0);
    m_Factory.ClearCreators();
}

// The type names set here are the strings CreateObject expects; VehicleObject::Init asks for
// "RealObject" to make its wheels. A creator the factory refuses ends in a CPhysicsException
// carrying the factory's message.
void PhysicalWorld::Init(float a_Step)
{
    m_MapObjectCreator.SetTypeName("MapObject");
    m_RealObjectCreator.SetTypeName("RealObject");
    m_VehicleObjectCreator.SetTypeName("VehicleObject");
    try {
        m_Factory.AddCreator(&m_MapObjectCreator);
        m_Factory.AddCreator(&m_RealObjectCreator);
        m_Factory.AddCreator(&m_VehicleObjectCreator);
    } catch (const CFacManException& e) {
        throw CPhysicsException(kSource, __LINE__, FormatString("Could not register creator:\n%s", e.what()));
    }
    // A new environment starts at time 0, so the world's time starts again with it.
    m_SimulationTime = 0.0f;
    m_LastStep = 0.0f;
    m_Environment = std::make_unique<kit::Environment>(std::make_unique<CollisionFilter>());
    // Gravity is positive because the kit's y axis points down; the conversions in units.cpp flip
    // the sign for the game.
    m_Environment->SetGravity(kit::Vec3{0, 9.81, 0});
    m_Environment->SetStep(a_Step);
    CreateMaterial("Rubber", 0.95f, 0.9f);
    CreateMaterial("Steel", 0.7f, 0.75f);
    CreateMaterial("Stone", 0.5f, 0.6f);
    CreateMaterial("Wood", 0.4f, 0.4f);
    CreateMaterial("Glas", 0.2f, 0.95f);
    CreateMaterial("Plastic", 0.1f, 0.4f);
}

// Deletes the environment, shapes and materials but leaves the factory's objects alone. Afterwards
// Simulate still adds up time but steps nothing, until Init makes a new environment.
void PhysicalWorld::Destroy()
{
    m_Environment.reset();
    while (m_Geometries.Count() > 0) {
        delete m_Geometries[0];
        m_Geometries.RemoveAt(0, PointerList<PhysicalObject>::REMOVE_KEEP_ORDER);
    }
    while (m_Materials.Count() > 0) {
        delete m_Materials[0];
        m_Materials.RemoveAt(0, PointerList<PhysicalMaterial>::REMOVE_KEEP_ORDER);
    }
}

// Each ID is a single bit: 1, 2, 4 and so on, so that several can be combined in one 32-bit mask.
// Shifting the top bit out leaves 0, which marks the supply as used up, and the 33rd request
// throws.
std::uint32_t PhysicalWorld::GetUniqueCollisionID()
{
    if (s_NextCollisionID == 0)
        throw CPhysicsException(kSource, __LINE__, "No more unique collision IDs");
    std::uint32_t id = s_NextCollisionID;
    s_NextCollisionID <<= 1;
    return id;
}

int PhysicalWorld::CountUniqueCollisionIDs()
{
    // The position of the next free bit is the number handed out: with 8 next, IDs 1, 2 and 4 are
    // taken, which gives 3.
    return s_NextCollisionID == 0 ? 32 : std::countr_zero(s_NextCollisionID);
}

// IDs given out earlier are not revoked, so after this the same bits will be handed out again.
void PhysicalWorld::ResetUniqueCollisionIDs()
{
    s_NextCollisionID = 1;
}

void PhysicalWorld::Simulate(float a_DeltaT)
{
    m_SimulationTime += a_DeltaT;
    m_LastStep = a_DeltaT;
    // The environment wants a point in time, not a duration, so the running sum is passed.
    if (m_Environment)
        m_Environment->SimulateUntil(m_SimulationTime);
}

RealObject* PhysicalWorld::CreateObject(const std::string& a_TypeName)
{
    RealObject* object = m_Factory.Create(a_TypeName);
    // The world has to be set before Init runs, since a vehicle's Init creates its wheels through
    // it.
    object->SetWorld(this);
    return object;
}

RealObject* PhysicalWorld::CreateAndInitObject(const std::string& a_TypeName, const PhysicalObjectTemplate& a_Template,
                                               const D3DVECTOR& a_Position)
{
    RealObject* object = CreateObject(a_TypeName);
    object->Init(a_Template, a_Position);
    return object;
}

// Compares names without regard to case. Names need not be unique: the first one added wins, and
// null means none was found.
PhysicalObject* PhysicalWorld::FindPhysicalObject(const std::string& a_Name)
{
    for (int i = 0; i < m_Geometries.Count(); ++i)
        if (plat::stricmp(m_Geometries[i]->GetName(), a_Name) == 0)
            return m_Geometries[i];
    return nullptr;
}

PhysicalObject* PhysicalWorld::CreatePhysicalObject(const std::string& a_Name, int a_Count, const void* a_Vertices)
{
    auto* geometry = new PhysicalObject();
    // Added to the list before it is initialised, so the world owns the shape and Destroy deletes
    // it even if the setup throws.
    m_Geometries.Add(geometry);
    geometry->InitFromPoints(this, a_Name, a_Count, a_Vertices);
    return geometry;
}

// Like CreatePhysicalObject, but describes the shape by a kind and two vectors instead of a point
// list.
PhysicalObject* PhysicalWorld::CreateShapedPhysicalObject(const std::string& a_Name, int a_Kind, const D3DVECTOR& a_A,
                                                          const D3DVECTOR& a_B)
{
    auto* geometry = new PhysicalObject();
    m_Geometries.Add(geometry);
    PhysicalObjectDesc desc;
    desc.world = this;
    desc.name = a_Name;
    desc.kind = a_Kind;
    desc.a = a_A;
    desc.b = a_B;
    geometry->Init(desc);
    return geometry;
}

PhysicalMaterial* PhysicalWorld::FindMaterial(const std::string& a_Name)
{
    for (int i = 0; i < m_Materials.Count(); ++i)
        if (plat::stricmp(m_Materials[i]->GetName(), a_Name) == 0)
            return m_Materials[i];
    return nullptr;
}

PhysicalMaterial* PhysicalWorld::FindMaterialByCoefficients(float a_Friction, float a_Elasticity)
{
    for (int i = 0; i < m_Materials.Count(); ++i) {
        const kit::Material& m = m_Materials[i]->Kit();
        // An exact match after narrowing to float, so 0.95f and 0.9f find the Rubber material,
        // while a slightly different value finds nothing. The first match in order of creation is
        // returned.
        if (static_cast<float>(m.Friction()) == a_Friction && static_cast<float>(m.Elasticity()) == a_Elasticity)
            return m_Materials[i];
    }
    return nullptr;
}

PhysicalMaterial* PhysicalWorld::CreateMaterial(const std::string& a_Name, float a_Friction, float a_Elasticity)
{
    auto* material = new PhysicalMaterial(a_Name, a_Friction, a_Elasticity);
    m_Materials.Add(material);
    return material;
}

// Works before Init and after Destroy too: gravity then shows as zeros. Objects without a kit
// object get an empty name and group.
void PhysicalWorld::Report()
{
    WritePhysicsReportLine("%s", kSeparator);
    WritePhysicsReportLine("=========Physics WorldManager Report============\n");
    WritePhysicsReportLine("%s", kSeparator);
    kit::Vec3 g = m_Environment ? m_Environment->Gravity() : kit::Vec3{};
    WritePhysicsReportLine("== Simulation Time\t\t=%f sec\t\t==\n", double(m_SimulationTime));
    WritePhysicsReportLine("== Last DeltaT\t\t\t=%f sec\t\t==\n", double(m_LastStep));
    WritePhysicsReportLine("== Input Units Scale\t=%f\t\t\t==\n", double(m_InputUnitsScale));
    WritePhysicsReportLine("== Gravity\t\t\t\t=%f:%f:%f\t\t==\n", g.x, g.y, g.z);
    WritePhysicsReportLine("%s", kSeparator);

    PointerList<RealObject>& objects = m_Factory.Objects();
    WritePhysicsReportLine("== Object List Count\t=\t\t%d\t\t==\n", objects.Count());
    for (int i = 0; i < objects.Count(); ++i) {
        const RealObject* o = objects[i];
        std::string name = o->GetKitObject() ? o->GetKitObject()->Name() : std::string();
        std::string group = o->GetKitObject() ? o->GetKitObject()->GroupText() : std::string();
        std::string bits = Binary(static_cast<std::uint32_t>(o->GetCollisionGroup()));
        if (o->GetGeometry())
            WritePhysicsReportLine("== Object [%d] = %s uses geometry: %s in nocoll group %s:%s\n", i, name.c_str(),
                                   o->GetGeometry()->GetName().c_str(), group.c_str(), bits.c_str());
        else
            WritePhysicsReportLine("== Object [%d] = %s uses geometry: NULL in nocoll group %s:%s\n", i, name.c_str(),
                                   group.c_str(), bits.c_str());
    }
    WritePhysicsReportLine("%s", kSeparator);

    WritePhysicsReportLine("== Geometry List Count\t=\t\t%d\t\t==\n", m_Geometries.Count());
    for (int i = 0; i < m_Geometries.Count(); ++i)
        WritePhysicsReportLine("== Geometry [%d]\t\t=\t%s\n", i, m_Geometries[i]->GetName().c_str());
    WritePhysicsReportLine("%s", kSeparator);

    WritePhysicsReportLine("== Material List Count\t=\t\t%d\t\t==\n", m_Materials.Count());
    for (int i = 0; i < m_Materials.Count(); ++i)
        WritePhysicsReportLine("== Material [%d]\t\t=\t%s\n", i, m_Materials[i]->GetName().c_str());
}

// Opens, appends and closes the file for each call, so lines already written survive a later crash
// and reports pile up across runs. Text beyond 2047 characters is cut, and if the file cannot be
// opened the line is dropped silently.
void WritePhysicsReportLine(const char* a_Format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, a_Format);
    std::vsnprintf(line, sizeof(line), a_Format, args);
    va_end(args);
    std::FILE* file = plat::open_file("PhysicsReport.txt", "at+");
    if (!file)
        return;
    std::fputs(line, file);
    std::fclose(file);
}
