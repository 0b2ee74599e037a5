// Display drivers, display modes and the system information log.
#include <cstring>
#include <vector>

#include "gfx_internal.hpp"
#include "plat/crt.hpp"
#include "plat/sysinfo.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/gfx.hpp"

namespace {

// The vector is sized to capacity when the table is made, and its first count entries are in use.
// The made flag is kept apart from capacity because a table of size 0 also counts as made.
struct DriverTable {
    bool made = false;
    int capacity = 0;
    int count = 0;
    std::vector<DDDriverRecord> records;
};
DriverTable g_table;
// These are indexes into g_table.records, with -1 for none. They hold only for the present table,
// so they have to be reset together with it.
int g_3dfx = -1;
int g_secondary = -1;
int g_user = -1;

XvgaSystemInfo make_empty_info()
{
    // Everything starts at zero except the drives, where 0 already means unavailable; -1 marks a
    // letter that has not been looked at.
    XvgaSystemInfo info{};
    for (int& d : info.drives)
        d = -1;
    return info;
}
XvgaSystemInfo g_info = make_empty_info();
bool g_drives_made = false;

// A null text is stored as an empty string. The array reference lets sizeof give the full 100
// bytes.
void copy_text(char (&field)[100], const char* text)
{
    plat::copy_bounded(field, sizeof field, text ? text : "");
}

// Blank records have an all-zero GUID, which select_dd_driver later reads as the primary driver.
// Replacing the records invalidates pointers into the old ones.
void make_table(int n)
{
    g_table.records.assign(static_cast<std::size_t>(n), DDDriverRecord{});
    g_table.capacity = n;
    g_table.count = 0;
    g_table.made = true;
}

bool starts_with_nocase(const char* text, const char* prefix)
{
    return plat::strnicmp(text, prefix, std::strlen(prefix)) == 0 && std::strlen(text) >= std::strlen(prefix);
}

} // namespace

namespace gfx_internal {
// Dropping the records ends the life of pointers given out by select_dd_driver and
// dd_driver_record. The drive list will be made afresh by the next log_system_info.
void reset_drivers()
{
    g_table = DriverTable{};
    g_3dfx = g_secondary = g_user = -1;
    g_info = make_empty_info();
    g_drives_made = false;
}
} // namespace gfx_internal

int alloc_dd_driver_info(int n)
{
    // A table that exists keeps its size and its records, whatever n is now asked for.
    if (g_table.made)
        return 0;
    if (n < 0)
        fatal_error(" %s(%d) : not enough memory to retrieve driver info\n", __FILE__, __LINE__);
    make_table(n);
    return 0;
}

// Adds a driver by hand, which needs alloc_dd_driver_info first and a free record. The newest one
// added becomes the user-defined driver for choice 4; enumerated drivers leave that index alone.
void add_dd_driver_info(const plat::DDGuid* guid, const char* description, const char* name)
{
    if (!g_table.made || g_table.count >= g_table.capacity)
        fatal_error("%s[%d] : Unable to allocate new DD-driver info struct\n", __FILE__, __LINE__);
    DDDriverRecord& r = g_table.records[static_cast<std::size_t>(g_table.count)];
    if (guid)
        r.guid = *guid;
    copy_text(r.description, description);
    copy_text(r.name, name);
    g_user = g_table.count;
    ++g_table.count;
}

// Takes one enumerated driver into the table and sorts it by name; name must not be null. A result
// of 0 ends the enumeration, which happens once the table is full. Before a table is made,
// capacity and count are both 0, so that case stops here as well.
int dd_driver_callback(const plat::DDGuid* guid, const char* description, const char* name, void*)
{
    if (g_table.count >= g_table.capacity)
        return 0;
    const int index = g_table.count++;
    DDDriverRecord& r = g_table.records[static_cast<std::size_t>(index)];
    write_debug_log("%s, %s\n", description, name);
    copy_text(r.description, description);
    copy_text(r.name, name);

    // The four name tests are independent and a later match replaces an earlier driver, so the
    // last matching one wins. "dd3dfx" passes both this test and the next, with the same index.
    const std::string upper = plat::to_upper(std::string(name).substr(0, 63));
    if (upper.find("3DFX") != std::string::npos) {
        g_3dfx = index;
        write_debug_log("3dfx driver found %d\n", index);
    }
    if (starts_with_nocase(name, "DD3Dfx")) {
        g_3dfx = index;
        write_debug_log("dd3ddfx driver found %d\n", index);
    }
    if (starts_with_nocase(name, "R3D")) {
        g_3dfx = index;
        write_debug_log("Righteous dd3ddfx driver found %d\n", index);
    }
    if (starts_with_nocase(name, "mnstr2")) {
        g_3dfx = index;
        write_debug_log("Monster 2 driver found %d\n", index);
    }
    // Only the text from the last dot counts, so "a.b.vxd" matches in either case. One driver can
    // be both the 3dfx and the secondary one.
    const char* dot = std::strrchr(name, '.');
    if (dot && plat::iequals(dot, ".VXD")) {
        write_debug_log("secondary driver found %d\n", index);
        g_secondary = index;
    }
    if (guid)
        r.guid = *guid;
    return 1;
}

int find_dd_drivers()
{
    // The default of 20 records applies only if alloc_dd_driver_info has not run. In an existing
    // table the found drivers go after those already there, within its fixed capacity.
    if (!g_table.made)
        make_table(20);
    plat::direct_draw_enumerate([](const plat::DDGuid* guid, const std::string& description, const std::string& name) {
        return dd_driver_callback(guid, description.c_str(), name.c_str(), nullptr) != 0;
    });
    return 0;
}

// Turns a driver choice into a GUID that points into the table, so it lasts only as long as the
// records do. Null stands both for the primary driver and for a choice that found nothing; the
// caller cannot tell these apart.
const plat::DDGuid* select_dd_driver(int choice)
{
    auto guid_of = [](int index) -> const plat::DDGuid* {
        const plat::DDGuid& g = g_table.records[static_cast<std::size_t>(index)].guid;
        // A record of the primary display driver has no GUID.
        return g == plat::DDGuid{} ? nullptr : &g;
    };
    switch (choice) {
    case 1:
        if (g_3dfx >= 0) {
            write_debug_log("using 3dfx driver %d\n", g_3dfx);
            return guid_of(g_3dfx);
        }
        // Only choice 1 falls back: with no 3dfx driver it takes the secondary one, and then the
        // primary. Choices 2, 3 and 4 look at a single index.
        if (g_secondary >= 0) {
            write_debug_log("using unknown secondary driver %d\n", g_secondary);
            return guid_of(g_secondary);
        }
        return nullptr;
    case 2:
        if (g_secondary >= 0) {
            write_debug_log("using unknown secondary driver %d\n", g_secondary);
            return guid_of(g_secondary);
        }
        return nullptr;
    case 3:
        if (g_3dfx >= 0) {
            write_debug_log("using 3dfx driver %d\n", g_3dfx);
            return guid_of(g_3dfx);
        }
        return nullptr;
    case 4:
        if (g_user >= 0) {
            write_debug_log("using user defined driver %d\n", g_user);
            return guid_of(g_user);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// Marks each reported mode as available in the mode table and returns 1 so that the enumeration
// goes on.
int dd_mode_callback(const plat::DDSurfaceDesc& desc, void*)
{
    const int bpp = static_cast<int>(desc.format.bit_count);
    write_debug_log("mode %d,%d,%d\n", desc.width, desc.height, bpp);
    gfx_internal::mark_mode_available(desc.width, desc.height, bpp);
    return 1;
}

// Needs the DirectDraw object in xvga_dd to exist already. Its effect shows in the available field
// that is_mode_available returns.
void get_screen_modes()
{
    write_debug_log("getting screen mode info\n");
    const plat::DDResult r =
        xvga_dd->enum_display_modes([](const plat::DDSurfaceDesc& d) { return dd_mode_callback(d, nullptr) != 0; });
    if (r != plat::DD_OK)
        fatal_error(" %s(%d) : could not get mode information (%s)\n", __FILE__, __LINE__, dd_error_string(r));
    write_debug_log("done getting screen mode info\n");
}

int is_mode_available(int mode)
{
    if (mode < 0 || mode >= kXvgaModeCount)
        fatal_error(" %s(%d) : illegal mode index, undefined internal mode\n", __FILE__, __LINE__);
    return xvga_mode(mode).available;
}

int log_system_info()
{
    write_debug_log("Getting system information\n");
    std::string text;
    // A limit of 39 characters leaves room for the closing zero in the 40-byte field. If the call
    // fails, the field keeps what it had.
    if (plat::get_computer_name(text, 39)) {
        plat::copy_bounded(g_info.computer_name, sizeof g_info.computer_name, text);
        write_debug_log("Computername = %s\n", g_info.computer_name);
    }
    if (plat::get_user_name(text, 39)) {
        plat::copy_bounded(g_info.user_name, sizeof g_info.user_name, text);
        write_debug_log("Username = %s\n", g_info.user_name);
    }
    // The drives are probed once and then kept until reset_drivers, while the memory and processor
    // figures below are read again on each call.
    if (!g_drives_made) {
        g_drives_made = true;
        for (int i = 0; i < 26; ++i) {
            char root[8];
            // Builds a root path from the letter's index: 2 gives "C:\".
            plat::format_bounded(root, sizeof root, "%c:\\", 'A' + i);
            // The stored kinds are 0 unavailable, 1 floppy, 2 hard disk, 3 CD-ROM, 4 network and 5
            // RAM disk.
            int kind = 0;
            switch (plat::get_drive_type(root)) {
            case plat::DRIVE_REMOVABLE:
                write_debug_log("%s = FLOPPY\n", root);
                kind = 1;
                break;
            case plat::DRIVE_FIXED:
                write_debug_log("%s = HDD\n", root);
                kind = 2;
                break;
            case plat::DRIVE_REMOTE:
                write_debug_log("%s = NETWORK\n", root);
                kind = 4;
                break;
            case plat::DRIVE_CDROM:
                write_debug_log("%s = CDROM\n", root);
                kind = 3;
                break;
            case plat::DRIVE_RAMDISK:
                write_debug_log("%s = RAM\n", root);
                kind = 5;
                break;
            default:
                write_debug_log("%s = UNAVAILABLE\n", root);
                kind = 0;
                break;
            }
            g_info.drives[i] = kind;
        }
    }
    const plat::MemoryStatus mem = plat::global_memory_status();
    g_info.total_memory = mem.total_phys;
    g_info.available_memory = mem.avail_phys;
    g_info.memory_load = mem.memory_load;
    xvga_total_memory = mem.total_phys;
    // The stored figures are bytes and only the log uses kilobytes: 67108864 is logged as 65536.
    write_debug_log("Total Physical Memory     : %d Kb\n", static_cast<int>(mem.total_phys / 1024));
    write_debug_log("Available Physical Memory : %d Kb\n", static_cast<int>(mem.avail_phys / 1024));
    write_debug_log("Memory Load (of total)    : %d\n", static_cast<int>(mem.memory_load));

    g_info.processor_type = plat::processor_type();
    switch (g_info.processor_type) {
    case 386:
        write_debug_log("386 processor installed\n");
        break;
    case 486:
        write_debug_log("486 processor installed\n");
        break;
    case 586:
        write_debug_log("Pentium processor installed\n");
        break;
    default:
        write_debug_log("Unknown processor installed\n");
        break;
    }
    switch (plat::get_system_metrics(plat::SM_CLEANBOOT)) {
    case 0:
        write_debug_log("Startup = Normal Boot\n");
        g_info.safe_mode = 0;
        break;
    case 1:
        write_debug_log("Startup = Safe Mode Boot\n");
        g_info.safe_mode = 1;
        break;
    // Safe mode with network is logged differently but stored as the same 1 as plain safe mode.
    case 2:
        write_debug_log("Startup = Safe Mode Boot With Network\n");
        g_info.safe_mode = 1;
        break;
    default:
        break;
    }
    // This flag and the next two are written only when the answer is yes; the zero from
    // make_empty_info stands for no.
    if (plat::get_system_metrics(plat::SM_MOUSEPRESENT)) {
        write_debug_log("Mouse is present\n");
        g_info.mouse_present = 1;
    }
    // Only the lowest bit of this metric tells whether a network is present, hence the mask.
    if (plat::get_system_metrics(plat::SM_NETWORK) & 1) {
        write_debug_log("Network is present\n");
        g_info.network_present = 1;
    }
    if (plat::get_system_metrics(plat::SM_SLOWMACHINE)) {
        write_debug_log("Windows 95 thinks this is a slow machine\n");
        g_info.slow_machine = 1;
    }
    return 0;
}

int dd_driver_count()
{
    return g_table.count;
}
int dd_driver_capacity()
{
    return g_table.capacity;
}
const DDDriverRecord* dd_driver_record(int index)
{
    // The bound is count, not capacity, so the blank records behind the last driver are not given
    // out.
    if (index < 0 || index >= g_table.count)
        return nullptr;
    return &g_table.records[static_cast<std::size_t>(index)];
}
int dd_3dfx_driver()
{
    return g_3dfx;
}
int dd_secondary_driver()
{
    return g_secondary;
}
int dd_user_driver()
{
    return g_user;
}
const XvgaSystemInfo& xvga_system_info()
{
    return g_info;
}
