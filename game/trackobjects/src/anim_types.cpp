#include "game/trackobjects/anim_types.hpp"

#include "dx3d/mesh.hpp"
#include "engine/obj_main.hpp"
#include "engine/rceng.hpp"
#include "engine/timer.hpp"
#include "game/race/anim_system.hpp"
#include "game/race/config_files.hpp"
#include "quorsupport/debuglog.hpp"

namespace {

constexpr const char* kAnimTypeSource = "anim_types.cpp";

} // namespace

CAnimTypeManager g_AnimTypes;

void CAnimTypeManager::Reset()
{
    m_Types.clear();
    for (Slot& s : m_Slots)
        s = Slot{};
    m_NrAnimTypeObjects = 0;
}

void CAnimTypeManager::Load(const std::string& description)
{
    select_config_file(description.c_str());
    read_anim_types(m_Types, [](const std::string& text) { assertion_failure(0, "%s", text.c_str()); });
}

int CAnimTypeManager::AddObject(int object)
{
    write_debug_log("Adding animation type object %d\n", object);
    assertion_failure(m_NrAnimTypeObjects >= 0 && m_NrAnimTypeObjects < kMaxObjects,
                      "%s (%d) Illegal index number of object anims!\nm_NrAnimTypeObjects:%d", kAnimTypeSource,
                      __LINE__, m_NrAnimTypeObjects);
    const int anim = d3d_get_object(main_objects[object].m_object3d).animation;
    int found = -1;
    for (std::size_t t = 0; t < m_Types.size() && found < 0; ++t)
        for (const std::string& name : m_Types[t].names)
            if (g_AnimSys.has_anim(name.c_str()) && g_AnimSys.find_anim_name_index(name.c_str()) == anim) {
                found = static_cast<int>(t);
                break;
            }
    assertion_failure(found >= 0, "%s (%d) Can't find animation type for object %d", kAnimTypeSource, __LINE__, object);
    m_Slots[m_NrAnimTypeObjects] = {object, 0, found, 0};
    return ++m_NrAnimTypeObjects;
}

bool CAnimTypeManager::AdvanceObject(int object)
{
    Slot* slot = nullptr;
    for (int i = 0; i < m_NrAnimTypeObjects && slot == nullptr; ++i)
        if (m_Slots[i].object == object)
            slot = &m_Slots[i];
    assertion_failure(slot != nullptr, "Could not find static animation object!");
    const std::vector<Frame>& frames = m_Types[static_cast<std::size_t>(slot->type)].frames;
    const int count = static_cast<int>(frames.size());
    assertion_failure(slot->position >= 0 && slot->position < count, "%s (%d) Illegal index frame! Frame:%d",
                      kAnimTypeSource, __LINE__, slot->position);
    if (slot->elapsed < frames[static_cast<std::size_t>(slot->position)].duration) {
        slot->elapsed += static_cast<int>(g_timer.get_frame_time() * 1000.0f);
    } else {
        slot->position = slot->position + 1 < count ? slot->position + 1 : 0;
        d3d_get_object(main_objects[object].m_object3d).frame = frames[static_cast<std::size_t>(slot->position)].frame;
        slot->elapsed = 0;
    }
    return slot->position == count - 1;
}

void anm_type_load(const std::string& description)
{
    g_AnimTypes.Load(description);
}

int anm_type_add_object(int object)
{
    return g_AnimTypes.AddObject(object);
}

bool anm_type_advance_object(int object)
{
    return g_AnimTypes.AdvanceObject(object);
}
