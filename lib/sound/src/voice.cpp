/*
 * Plays one sound per voice object, either as a 2D sample, a stream or a 3D sample. A voice keeps
 * its own volume, pitch, position and so on, and borrows a sample handle from the voice manager
 * only while it needs one. The setters store a value and send it on if there is a handle; Play
 * sends the stored values to a handle it has just obtained. A looping voice without a handle stays
 * active and waits, and Update tries to start it again.
 */
#include "sound/voice.hpp"

#include <strings.h>

#include <cmath>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "sound/soundsystem.hpp"

namespace {

VoiceManager& Manager()
{
    return SoundSystem::Instance().GetVoiceManager();
}

} // namespace

// Adds 2 for stereo and 1 for 16 bits, so the formats run from 0 for mono 8 bit to 3 for stereo 16
// bit. LoadConverted numbers its formats the same way, and the two must stay in step.
int GetSampleFormat(int a_Channels, int a_Bits)
{
    QUOR_ASSERT(a_Channels == 1 || a_Channels == 2);
    QUOR_ASSERT(a_Bits == 8 || a_Bits == 16);
    return (a_Channels == 2 ? 2 : 0) + (a_Bits == 16 ? 1 : 0);
}

// Pitch 0 keeps the output rate and 127 about doubles it. The fraction is cut off: 22050 with
// pitch 100 is 22050 x (1 + 100/127) = 39412.2, which gives 39412.
int PitchToRate(int a_OutputRate, int a_Pitch)
{
    constexpr float kStep = 1.0f / 127.0f;
    return static_cast<int>(static_cast<double>(a_OutputRate) * (1.0 + a_Pitch * static_cast<double>(kStep)));
}

// --- Voice ---

Voice::Voice(CSoundDefPtr a_SoundDefPtr, int a_Priority)
    : m_SoundDefPtr(std::move(a_SoundDefPtr)), m_Priority(a_Priority)
{
    QUOR_ASSERT_MSG(m_SoundDefPtr.IsNotNull(), "Illegal sound definition");
}

Voice::~Voice() = default;

// The value is stored whether or not a handle exists, so a volume set on a silent voice is there
// for its next Play.
void Voice::SetVolume(int a_Volume)
{
    QUOR_ASSERT(a_Volume >= VOICE_MIN_VOLUME && a_Volume <= VOICE_MAX_VOLUME);
    ApplyVolume(a_Volume);
    m_Volume = a_Volume;
}

void Voice::SetPitch(int a_Pitch)
{
    QUOR_ASSERT(a_Pitch >= VOICE_MIN_PITCH && a_Pitch <= VOICE_MAX_PITCH);
    ApplyPitch(a_Pitch);
    m_Pitch = a_Pitch;
}

// Stores the level first, because ApplyReverb computes from m_Reverb and not from an argument.
void Voice::SetReverb(int a_Level)
{
    QUOR_ASSERT(a_Level >= VOICE_MIN_REVERB && a_Level <= VOICE_MAX_REVERB);
    m_Reverb = a_Level;
    ApplyReverb();
}

void Voice::ApplyReverb()
{
    // The common level scales the voice's own: 127 leaves a level of 64 at 64, and 0 silences the
    // effect. Multiplying before the integer division matters, since 64 / 127 alone would be 0.
    ApplyEffectsLevel(Manager().GetReverbLevel() * m_Reverb / 127);
}

const std::string& Voice::GetName() const
{
    QUOR_ASSERT(m_SoundDefPtr.IsNotNull());
    // Static, so that the returned reference stays valid after the call.
    static const std::string none;
    return m_SoundDefPtr.IsNotNull() ? m_SoundDefPtr->GetName() : none;
}

// --- Voice2d and VoiceStream ---

Voice2d::~Voice2d()
{
    // Manager() goes through Instance, which would create a new sound system if the old one had
    // been shut down. A voice that outlives the system therefore leaves without touching it.
    if (!SoundSystem::HasInstance())
        return;
    StopSample();
    Manager().Forget(this);
}

void Voice2d::ApplyVolume(int a_Volume)
{
    if (m_Handle)
        plat::sound_set_sample_volume(m_Handle, a_Volume);
}

void Voice2d::ApplyPitch(int a_Pitch)
{
    if (m_Handle)
        plat::sound_set_sample_playback_rate(m_Handle, PitchToRate(SoundSystem::Instance().GetOutputRate(), a_Pitch));
}

void Voice2d::SetPan(int a_Pan)
{
    QUOR_ASSERT(a_Pan >= VOICE_MIN_PAN && a_Pan <= VOICE_MAX_PAN);
    if (m_Handle)
        plat::sound_set_sample_pan(m_Handle, a_Pan);
    m_Pan = a_Pan;
}

void Voice2d::SetSampleData()
{
    plat::sound_set_sample_address(m_Handle, m_SoundDefPtr->GetData(), m_SoundDefPtr->GetSize());
}

// An .mp3 stream holds the compressed file image, so the layer is given the extension as well to
// know how to decode it. Any other stream was converted on loading and is handed over as plain
// sample data.
void VoiceStream::SetSampleData()
{
    if (strcasecmp(m_SoundDefPtr->GetExt().c_str(), ".mp3") != 0) {
        Voice2d::SetSampleData();
        return;
    }
    const int retval = plat::sound_set_named_sample_file(m_Handle, m_SoundDefPtr->GetExt().c_str(),
                                                         m_SoundDefPtr->GetData(), m_SoundDefPtr->GetSize());
    QUOR_ASSERT_MSG(retval != 0, FormatString("Couldn't play file %s", GetName().c_str()));
}

// A handle the voice already has is reused and simply started again; the setup runs only for a new
// one. If no handle is to be had, a looping voice still becomes active and waits, while a one-time
// sound is dropped.
void Voice2d::Play(bool a_Loop)
{
    if (!m_Handle) {
        m_Handle = Manager().Allocate2dHandle(m_Priority);
        if (m_Handle) {
            const SoundSystem& sys = SoundSystem::Instance();
            plat::sound_init_sample(m_Handle);
            plat::sound_set_sample_type(m_Handle, GetSampleFormat(sys.GetOutputChannels(), sys.GetOutputBits()));
            plat::sound_set_sample_playback_rate(m_Handle, sys.GetOutputRate());
            SetSampleData();
            // A new sample starts from the layer's defaults; the voice's own values go to it
            // before it is heard, also when a looping voice that waited gets its handle.
            ApplyVolume(m_Volume);
            // Pitch 0 needs no call, because the rate set above already is the output rate.
            if (m_Pitch != 0)
                ApplyPitch(m_Pitch);
            plat::sound_set_sample_pan(m_Handle, m_Pan);
        }
    }
    if (m_Handle) {
        // The layer takes 0 as endless repetition and 1 as a single pass.
        plat::sound_set_sample_loop_count(m_Handle, a_Loop ? 0 : 1);
        plat::sound_start_sample(m_Handle);
    }
    m_Looping = a_Loop;
    m_Active = a_Loop || m_Handle != 0;
}

// The sample is stopped before its handle goes back to the manager, where another voice may take
// it. Clearing m_Active also ends the wait of a loop that has no handle.
void Voice2d::StopSample()
{
    if (m_Handle) {
        plat::sound_stop_sample(m_Handle);
        Manager().Release2dHandle(m_Handle);
        m_Handle = 0;
    }
    m_Active = false;
}

void Voice2d::Stop()
{
    StopSample();
}

// Past the two early returns the voice is active but silent: its sample has ended or it never got
// a handle. A loop tries to play again, and a one-time sound is stopped, which returns its handle.
void Voice2d::Update(int)
{
    if (!m_Active)
        return;
    if (m_Handle && plat::sound_sample_status(m_Handle) == plat::kSoundStatusPlaying)
        return;
    write_debug_log("-> Updating waiting/stopped 2D voice %s\n", GetName().c_str());
    if (m_Looping) {
        write_debug_log("Trying to start 2D voice %s\n", GetName().c_str());
        Play(true);
    } else {
        write_debug_log("Stopping 2D voice : waiting and not looping\n");
        Stop();
    }
}

// --- Voice3d ---

Voice3d::~Voice3d()
{
    // As for 2D voices, calling Manager() after shutdown would create a new sound system.
    if (!SoundSystem::HasInstance())
        return;
    StopSample();
    Manager().Forget(this);
}

void Voice3d::ApplyVolume(int a_Volume)
{
    if (m_Handle)
        plat::sound_set_3d_sample_volume(m_Handle, a_Volume);
}

void Voice3d::ApplyPitch(int a_Pitch)
{
    if (m_Handle)
        plat::sound_set_3d_sample_playback_rate(m_Handle,
                                                PitchToRate(SoundSystem::Instance().GetOutputRate(), a_Pitch));
}

void Voice3d::ApplyEffectsLevel(int a_Level)
{
    // Turns the 0 to 127 level into the 0 to 1 range of the layer.
    if (m_Handle)
        plat::sound_set_3d_sample_effects_level(m_Handle, static_cast<float>(a_Level) * (1.0f / 127.0f));
}

void Voice3d::SetDistances(float a_Minimum, float a_Maximum)
{
    m_MinDistance = a_Minimum;
    m_MaxDistance = a_Maximum;
    // The layer call takes the maximum first, the reverse of this method's parameters.
    if (m_Handle)
        plat::sound_set_3d_sample_distances(m_Handle, a_Maximum, a_Minimum);
}

void Voice3d::SetPosition(const D3DVECTOR& a_Position)
{
    if (m_Handle)
        plat::sound_set_3d_position(m_Handle, a_Position.x, a_Position.y, a_Position.z);
    m_Position = a_Position;
}

void Voice3d::SetVelocity(const D3DVECTOR& a_Velocity)
{
    // The layer gets a thousandth of the stored velocity, so 2000 is sent as 2.0; m_Velocity keeps
    // the caller's value, and Play can pass it back through this method without scaling it twice.
    if (m_Handle)
        plat::sound_set_3d_velocity(m_Handle, a_Velocity.x * 0.001f, a_Velocity.y * 0.001f, a_Velocity.z * 0.001f);
    m_Velocity = a_Velocity;
}

void Voice3d::SetOrientation(const D3DVECTOR& a_Up, const D3DVECTOR& a_Front)
{
    // The layer call takes the front vector before the up vector, the reverse of this method's
    // parameters.
    if (m_Handle)
        plat::sound_set_3d_orientation(m_Handle, a_Front.x, a_Front.y, a_Front.z, a_Up.x, a_Up.y, a_Up.z);
    m_Up = a_Up;
    m_Front = a_Front;
}

// Computes the vector from the voice to the listener and its length. The results are a snapshot,
// so Play and Update measure again before they judge the range.
void Voice3d::Measure()
{
    D3DMATRIX matrix;
    D3DVECTOR listener;
    D3DVECTOR velocity;
    SoundSystem::Instance().GetListener(matrix, listener, velocity);
    m_ToListener.x = listener.x - m_Position.x;
    m_ToListener.y = listener.y - m_Position.y;
    m_ToListener.z = listener.z - m_Position.z;
    m_Distance =
        std::sqrt(m_ToListener.x * m_ToListener.x + m_ToListener.y * m_ToListener.y + m_ToListener.z * m_ToListener.z);
}

// A handle is requested only while the listener is nearer than m_MaxDistance, and the distance
// goes along with the priority in that request. Out of range, a loop becomes active without a
// handle and a one-time sound stays inactive.
void Voice3d::Play(bool a_Loop)
{
    write_debug_log("Play 3D Voice %s\n", GetName().c_str());
    Measure();
    if (!m_Handle && m_Distance < m_MaxDistance) {
        m_Handle = Manager().Allocate3dHandle(m_Priority, m_Distance);
        if (m_Handle) {
            write_debug_log("3D Voice %s obtained a handle\n", GetName().c_str());
            const int retval = plat::sound_set_3d_sample_info(m_Handle, m_SoundDefPtr->GetData(),
                                                              m_SoundDefPtr->GetSize(), m_SoundDefPtr->GetRate(),
                                                              m_SoundDefPtr->GetBits(), m_SoundDefPtr->GetChannels());
            QUOR_ASSERT_MSG(retval != 0, FormatString("Couldn't play file %s", GetName().c_str()));
        }
    }
    if (m_Handle) {
        write_debug_log("Volume = %d, Max.Range = %.2f\n", m_Volume, static_cast<double>(m_MaxDistance));
        write_debug_log("Position  = (%.2f, %.2f, %.2f)\n", static_cast<double>(m_Position.x),
                        static_cast<double>(m_Position.y), static_cast<double>(m_Position.z));
        write_debug_log("Direction = (%.2f, %.2f, %.2f)\n", static_cast<double>(m_ToListener.x),
                        static_cast<double>(m_ToListener.y), static_cast<double>(m_ToListener.z));
        // The setters are called with the voice's own stored values; the point is that there is
        // now a handle for them to reach. This is repeated on every Play and comes before the
        // start, so the sample is not heard with other settings.
        SetVolume(m_Volume);
        SetPitch(m_Pitch);
        SetDistances(m_MinDistance, m_MaxDistance);
        SetPosition(m_Position);
        SetVelocity(m_Velocity);
        SetReverb(m_Reverb);
        plat::sound_set_3d_sample_loop_count(m_Handle, a_Loop ? 0 : 1);
        plat::sound_start_3d_sample(m_Handle);
    }
    m_Looping = a_Loop;
    m_Active = a_Loop || m_Handle != 0;
}

void Voice3d::StopSample()
{
    if (m_Handle) {
        write_debug_log("Stopping 3D voice %s\n", GetName().c_str());
        plat::sound_stop_3d_sample(m_Handle);
        Manager().Release3dHandle(m_Handle);
        m_Handle = 0;
    }
    m_Active = false;
}

void Voice3d::Stop()
{
    StopSample();
}

// With a maximum of 3000, a voice playing at 3100 is stopped, a waiting loop at 3100 keeps
// waiting, and a waiting loop at 1000 is started. An active one-time sound that is no longer
// playing is stopped, which gives its handle back.
void Voice3d::Update(int)
{
    if (!m_Active) {
        // A negative value cannot be a real distance, so it marks a voice that is not active.
        m_Distance = -1.0f;
        return;
    }
    const bool playing = m_Handle && plat::sound_3d_sample_status(m_Handle) == plat::kSoundStatusPlaying;
    write_debug_log(playing ? "-> Updating playing 3D voice %s\n" : "-> Updating waiting 3D voice %s\n",
                    GetName().c_str());
    Measure();
    write_debug_log("Position = (%.2f, %.2f, %.2f)\n", static_cast<double>(m_Position.x),
                    static_cast<double>(m_Position.y), static_cast<double>(m_Position.z));
    write_debug_log("Distance to listener = %.2f\n", static_cast<double>(m_Distance));
    if (playing) {
        if (m_Distance > m_MaxDistance) {
            write_debug_log("Stopping 3D voice %s: Out of range\n", GetName().c_str());
            // Stop also clears m_Active, so a loop that leaves the range does not resume by
            // itself; it has to be played again.
            Stop();
        }
        return;
    }
    if (m_Looping) {
        if (m_Distance <= m_MaxDistance) {
            write_debug_log("Starting 3D voice %s: In range\n", GetName().c_str());
            Play(true);
        }
        return;
    }
    write_debug_log("Stopping 3D voice : waiting and not looping\n");
    Stop();
}
