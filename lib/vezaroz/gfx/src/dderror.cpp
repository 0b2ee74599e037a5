// Texts of DirectDraw result codes.
#include "vezaroz/gfx.hpp"

// Maps a result code to a fixed English text for log and error messages, as get_screen_modes does
// when the mode search fails. Each path returns a string literal, so the result is never null,
// needs no freeing and stays valid for the life of the program. The caller tests for DD_OK
// beforehand, since success has no text here.
const char* dd_error_string(plat::DDResult code)
{
    switch (code) {
    case plat::DDERR_UNSUPPORTED:
        return "operation is not supported";
    case plat::DDERR_GENERIC:
        return "undefined error condition";
    case plat::DDERR_OUTOFMEMORY:
        return "application out of free memory";
    case plat::DDERR_INVALIDPARAMS:
        return "one or more invalid parameters";
    case plat::DDERR_INCOMPATIBLEPRIMARY:
        return "primary surface creation request is incompatible with existing primary surface";
    case plat::DDERR_INVALIDCAPS:
        return "one or more of the capability bits are incorrect";
    case plat::DDERR_INVALIDMODE:
        return "screen mode not supported";
    case plat::DDERR_INVALIDOBJECT:
        return "pointer is not a dd object";
    case plat::DDERR_INVALIDPIXELFORMAT:
        return "pixel format is invalid";
    case plat::DDERR_LOCKEDSURFACES:
        return "one or more surfaces of the dd object are locked";
    case plat::DDERR_NOALPHAHW:
        return "hardware does not support alpha acceleration";
    case plat::DDERR_NOCOOPERATIVELEVELSET:
        // This one points to an order of calls: DirectDraw wants the cooperative level set before
        // surfaces are created.
        return "the setcooperativelevel must be called before attempting to create anything";
    case plat::DDERR_NOEXCLUSIVEMODE:
        return "exclusive mode necessary for this operation";
    case plat::DDERR_NOFLIPHW:
        return "(hardware) flipping of visible surfaces is not supported";
    case plat::DDERR_NOT8BITCOLOR:
        return "surface does not use an 8 bit palette, while the requested operation does";
    case plat::DDERR_NOZBUFFERHW:
        return "(hardware) no hardware support for zbuffering is present";
    case plat::DDERR_OUTOFCAPS:
        return "hardware needed for this operation has already been allocated";
    case plat::DDERR_OUTOFVIDEOMEMORY:
        return "application out of video memory";
    case plat::DDERR_SURFACEBUSY:
        return "access to surface denied by other thread";
    case plat::DDERR_SURFACELOST:
        // A lost surface still exists as an object, but its memory has to be restored and its
        // picture drawn again before use.
        return "access to surface denied because memory is gone";
    case plat::DDERR_WASSTILLDRAWING:
        // A passing state rather than a failure: DirectDraw reports it when a call that was not
        // told to wait finds the blitter busy, and the same call can succeed later.
        return "previous blit is still in progress";
    case plat::DDERR_INVALIDDIRECTDRAWGUID:
        // The id meant is the GUID that names a display driver, the kind of value select_dd_driver
        // hands out.
        return "direct draw invalid gui id";
    case plat::DDERR_DIRECTDRAWALREADYCREATED:
        return "direct draw object already created";
    case plat::DDERR_NODIRECTDRAWHW:
        return "hardware only dd objects not allowed; driver does not support any hardware";
    case plat::DDERR_PRIMARYSURFACEALREADYEXISTS:
        return "application already created a primary surface";
    case plat::DDERR_NOEMULATION:
        return "there is no software emulation for the requested function";
    case plat::DDERR_HWNDSUBCLASSED:
        return "dd is prevented from restoring state because of subclassing the HWND dd cooperative level";
    case plat::DDERR_HWNDALREADYSET:
        return "cooperative level for HWND already set. It cannot be reset while the process has surfaces or palettes "
               "created";
    case plat::DDERR_NOPALETTEATTACHED:
        return "there was no palette attached to the surface";
    case plat::DDERR_NOPALETTEHW:
        return "there is no hardware support for 16- or 256 color palettes";
    case plat::DDERR_EXCLUSIVEMODEALREADYSET:
        return "exclusive mode was already set";
    case plat::DDERR_WRONGMODE:
        return "surface was created in different mode";
    case plat::DDERR_IMPLICITLYCREATED:
        // Such surfaces come into being as part of another one, like the back buffers of a
        // flipping chain, and are restored through the surface they were created with.
        return "this surface was implicitly created, therefore restore is impossible";
    case plat::DDERR_NOTPALETTIZED:
        return "the surface being used is not a palette based surface";
    case plat::DDERR_UNSUPPORTEDMODE:
        return "display is currently in an unsuppported mode";
    case plat::DDERR_NOMIPMAPHW:
        return "(hardware) no mipmap texture mapping hardware is present";
    case plat::DDERR_INVALIDSURFACETYPE:
        return "surface type incompatible with operation";
    // Codes without a case end here, so a caller that needs to tell them apart must log the number
    // itself.
    default:
        return "unidentified error";
    }
}
