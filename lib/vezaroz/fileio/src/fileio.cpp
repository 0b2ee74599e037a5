#include "vezaroz/fileio.hpp"

#include <array>
#include <memory>

#include "quorsupport/resimage.hpp"

#ifdef RESIO_LIBRARY
#include <dlfcn.h>

#include "plat/path.hpp"
#endif

namespace {

// The registered containers, owned here; filled in registration order and emptied only
// all together (xvga_exit_fileio or the end of the program).
std::array<std::unique_ptr<CResourceImage>, kXvgaMaxContainers>& slots()
{
    static std::array<std::unique_ptr<CResourceImage>, kXvgaMaxContainers> table;
    return table;
}

// The first container, in slot order, that holds the name, and the item's number there.
CResourceImage* find_container(const char* name, int* item)
{
    if (!name)
        return nullptr;
    for (auto& slot : slots()) {
        if (!slot)
            continue;
        const int found = slot->Find(name);
        if (found >= 0) {
            if (item)
                *item = found;
            return slot.get();
        }
    }
    return nullptr;
}

#ifdef RESIO_LIBRARY
// resio holds its own instance of the file functions, beside the program that loads it:
// it points its drive root at the product folder itself, the folder above its own
// (Menu/libresio.so), so its names mean what they mean to every program of the product.
void resio_use_product_drive_root()
{
    static const bool done = [] {
        Dl_info info{};
        // The address of a function of this file that nothing outside can replace.
        if (::dladdr(reinterpret_cast<void*>(&resio_use_product_drive_root), &info) != 0 && info.dli_fname)
            plat::set_drive_root_to_product_of(info.dli_fname, 1);
        return true;
    }();
    (void)done;
}
#endif

} // namespace

extern "C" {

bool xvga_init_fileio(const char* /*index_name*/, const char* data_name)
{
#ifdef RESIO_LIBRARY
    resio_use_product_drive_root();
#endif
    if (!data_name)
        return false;
    for (auto& slot : slots()) {
        if (slot)
            continue;
        slot = std::make_unique<CResourceImage>();
        return slot->Open(data_name) == RES_OK;
    }
    return false;
}

void xvga_exit_fileio()
{
    for (auto& slot : slots())
        slot.reset();
}

int xvga_file_exist(const char* name)
{
    return find_container(name, nullptr) ? 1 : 0;
}

XvgaHandle xvga_src_fopen(const char* name)
{
    int item = -1;
    CResourceImage* container = find_container(name, &item);
    if (container)
        container->OpenItem(item); // a failure shows in the reads
    return container;
}

void xvga_src_fclose(XvgaHandle handle)
{
    if (handle)
        handle->CloseItem();
}

int xvga_src_fseek(XvgaHandle handle, int offset, int origin)
{
    if (!handle)
        return RES_FILE_NOT_FOUND;
    return handle->Seek(offset, origin);
}

int xvga_src_fread(XvgaHandle handle, void* buffer, int size, int count)
{
    if (!handle)
        return RES_FILE_NOT_FOUND;
    return handle->Read(buffer, size, count, nullptr);
}

int xvga_src_filelength(XvgaHandle handle)
{
    if (!handle)
        return -1;
    return handle->GetCurrentItemSize();
}

unsigned char xvga_src_fgetc(XvgaHandle handle)
{
    unsigned char c = 255;
    if (!handle || handle->Read(&c, 1, 1, nullptr) != RES_OK)
        return 255;
    return c;
}

} // extern "C"
