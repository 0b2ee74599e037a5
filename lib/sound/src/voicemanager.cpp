/*
 * Starts the common reverb level of the voices at 0.
 */
#include "sound/voicemanager.hpp"

bool VoiceManager::Init()
{
    m_ReverbLevel = 0;
    return true;
}

void VoiceManager::Update(int)
{
}

void VoiceManager::ClearPlayLists()
{
}
