#pragma once
// The menu's sounds by name: effects, spoken results and the music of each club.
namespace menu {

enum TSndEffect { SNDFX_OK, SNDFX_CANCEL, SNDFX_RADIO, SNDFX_PHOTO };
enum TSndVoice {
    SNDVC_AD_2ND,
    SNDVC_AD_3RD,
    SNDVC_AD_LOOSE,
    SNDVC_CHATV_2ND,
    SNDVC_CHATV_3RD,
    SNDVC_CHATV_WIN,
    SNDVC_CHATV_LOOSE,
    SNDVC_CHSP_2ND,
    SNDVC_CHSP_3RD,
    SNDVC_CHSP_WIN,
    SNDVC_CHSP_LOOSE,
    SNDVC_CHST_2ND,
    SNDVC_CHST_3RD,
    SNDVC_CHST_WIN,
    SNDVC_CHST_LOOSE
};
enum TSndMusic {
    SNDCB_USA,
    SNDCB_JAPAN,
    SNDCB_RUSSIA,
    SNDCB_GERMANY,
    SNDCB_ENGLAND,
    SNDCB_FRANCE,
    SNDCB_ITALY,
    SNDCB_HOLLAND,
    SNDCB_NORMAL
};

inline constexpr int kSndEffectCount = 4, kSndVoiceCount = 15, kSndMusicCount = 9;

// The enumeration names (the keys of the menu INI's sound sections).
const char* SndEffectName(TSndEffect e);
const char* SndVoiceName(TSndVoice v);
const char* SndMusicName(TSndMusic m);

} // namespace menu
