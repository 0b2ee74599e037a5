#pragma once
// The resource-file functions: register resource image containers once, then open their
// items by name across all registered containers and read them like files.
//
// The game links these functions directly (vezaroz_fileio); the shared library resio
// exports the first eight under the same C names for the menu program. Results are
// TResResult values returned as int.
//
// A handle is the container that holds the open item: every handle of one container is
// the same value and shares its one current item and position, so opening a second item
// of a container replaces the first under every handle of it.

class CResourceImage;
using XvgaHandle = CResourceImage*;

// The number of containers that can be registered at the same time.
inline constexpr int kXvgaMaxContainers = 1024;

#define XVGA_EXPORT __attribute__((visibility("default")))

extern "C" {

// Registers the container named by `data_name` (its extension is replaced by .IMG, .IND
// and .CHK; `index_name` is not used) in the first free slot and opens it. True only when
// it opened without any complaint; it stays registered whatever the result. False, with
// nothing registered, when every slot is taken.
XVGA_EXPORT bool xvga_init_fileio(const char* index_name, const char* data_name);
// Deletes every registered container and empties all slots.
XVGA_EXPORT void xvga_exit_fileio();
// 1 when a registered container holds an item of that name (any case), else 0.
XVGA_EXPORT int xvga_file_exist(const char* name);
// Opens the item in the first container (in registration order) that holds the name and
// returns that container; null when none holds it.
XVGA_EXPORT XvgaHandle xvga_src_fopen(const char* name);
// Closes the container's current item; a null handle is ignored.
XVGA_EXPORT void xvga_src_fclose(XvgaHandle handle);
// origin 0 start, 1 current position, 2 end. RES_FILE_NOT_FOUND for a null handle.
XVGA_EXPORT int xvga_src_fseek(XvgaHandle handle, int offset, int origin);
// Copies `count` elements of `size` bytes. RES_FILE_NOT_FOUND for a null handle.
XVGA_EXPORT int xvga_src_fread(XvgaHandle handle, void* buffer, int size, int count);
// The unpacked size of the current item (0 when none is open); -1 for a null handle.
XVGA_EXPORT int xvga_src_filelength(XvgaHandle handle);

// The next byte of the current item; 255 for a null handle, when no item is open and at
// the end of the item. The game's own; resio does not export it.
unsigned char xvga_src_fgetc(XvgaHandle handle);

} // extern "C"
