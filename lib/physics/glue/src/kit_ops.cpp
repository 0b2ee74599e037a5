/*
 * Passes single operations on game objects to the kit, looking up the kit object behind each
 * RealObject first. An object that has none is tolerated: commands do nothing, the mass reads 0,
 * the velocity is a default value and no phantom is made. A phantom's overlapping kit objects are
 * turned back into RealObjects through the client pointer that RealObject::Init stores.
 */
#include "physics/kit_ops.hpp"

namespace {

template <class F>
void With(RealObject& a_Object, F&& f)
{
    if (kit::Object* k = a_Object.GetKitObject())
        f(*k);
}

} // namespace

void kit_switch_collision(RealObject& a_Object, bool a_On)
{
    With(a_Object, [&](kit::Object& k) { kit::SetCollisionSwitch(k, a_On); });
}

void kit_resynchronise(RealObject& a_Object)
{
    With(a_Object, [](kit::Object& k) { kit::Resynchronise(k); });
}

void kit_put_into_simulation(RealObject& a_Object)
{
    With(a_Object, [](kit::Object& k) { kit::PutIntoSimulation(k); });
}

void kit_make_loose_part(RealObject& a_Object)
{
    With(a_Object, [](kit::Object& k) { kit::SetLoosePart(k, true); });
}

void kit_switch_simulation(RealObject& a_Object, bool a_On)
{
    With(a_Object, [&](kit::Object& k) { kit::SetSimulation(k, a_On); });
}

void kit_activate(RealObject& a_Object)
{
    With(a_Object, [](kit::Object& k) { kit::Activate(k); });
}

void kit_deactivate(RealObject& a_Object)
{
    With(a_Object, [](kit::Object& k) { kit::Deactivate(k); });
}

std::vector<RealObject*> PhysicsPhantom::Overlapping() const
{
    std::vector<RealObject*> out;
    // The client pointer is added as it is, so a kit object without a client gives a null entry.
    for (kit::Object* o : m_Phantom->Overlapping())
        out.push_back(static_cast<RealObject*>(o->Client()));
    return out;
}

std::unique_ptr<PhysicsPhantom> kit_make_phantom(RealObject& a_Object)
{
    kit::Object* k = a_Object.GetKitObject();
    if (!k)
        return nullptr;
    // The wrapper is a separate object held by the caller; a_Object keeps no pointer to it.
    return std::make_unique<PhysicsPhantom>(kit::MakePhantom(*k));
}

double kit_core_mass(const RealObject& a_Object)
{
    return a_Object.GetKitObject() ? kit::CoreMass(*a_Object.GetKitObject()) : 0.0;
}

kit::CoreVelocity kit_core_velocity(const RealObject& a_Object)
{
    return a_Object.GetKitObject() ? kit::ReadCoreVelocity(*a_Object.GetKitObject()) : kit::CoreVelocity{};
}

void kit_scale_core_velocity(RealObject& a_Object, double a_FactorX, double a_FactorZ)
{
    With(a_Object, [&](kit::Object& k) { kit::ScaleCoreVelocity(k, a_FactorX, a_FactorZ); });
}
