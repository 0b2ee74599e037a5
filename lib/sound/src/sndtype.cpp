/*
 * Sound types, the descriptions that sources are made from, and the list that loads them from an
 * ini section. Load splits each numbered entry into arguments, passes them through the checking
 * setters and gives an accepted type to Add, which also requires the sound file to exist. Lookups
 * return references: a bad index or an unknown name yields one shared empty type, so callers need
 * no null check.
 */
#include "sound/sndtype.hpp"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "quorsupport/assert.hpp"
#include "quorsupport/debuglog.hpp"
#include "vezaroz/fileio.hpp"
#include "vezaroz/ini.hpp"

namespace {

constexpr const char* kTypesSection = "SndTypes";
constexpr int kIniTextSize = 256; // 255 characters and the terminator

const SndType& EmptyType()
{
    // Built on the first call and kept until the program ends, so a reference to it stays valid
    // even after the list is cleared.
    static const SndType empty;
    return empty;
}

} // namespace

bool SndType::SetVolume(int a_Volume)
{
    QUOR_ASSERT(a_Volume >= SNDENG_MIN_VOLUME && a_Volume <= SNDENG_MAX_VOLUME);
    // A refused value leaves the old one in place; Load uses the false result to drop the whole
    // entry.
    if (a_Volume < SNDENG_MIN_VOLUME || a_Volume > SNDENG_MAX_VOLUME)
        return false;
    m_Volume = a_Volume;
    return true;
}

bool SndType::SetReverbLevel(int a_ReverbLevel)
{
    QUOR_ASSERT(a_ReverbLevel >= SNDENG_MIN_REVERB && a_ReverbLevel <= SNDENG_MAX_REVERB);
    if (a_ReverbLevel < SNDENG_MIN_REVERB || a_ReverbLevel > SNDENG_MAX_REVERB)
        return false;
    m_ReverbLevel = a_ReverbLevel;
    return true;
}

bool SndType::SetRanges(float a_MinRange, float a_MaxRange)
{
    QUOR_ASSERT(a_MinRange <= a_MaxRange);
    // Written as a negation so that a NaN, for which the comparison is false, is refused as well.
    // Equal ranges are accepted.
    if (!(a_MinRange <= a_MaxRange))
        return false;
    m_MinRange = a_MinRange;
    m_MaxRange = a_MaxRange;
    return true;
}

const SndType& SndTypeList::GetType(int a_Index) const
{
    QUOR_ASSERT(a_Index >= 0 && a_Index < Count());
    if (a_Index < 0 || a_Index >= Count())
        return EmptyType();
    // This refers to the element inside the list, which a later Add or Clear can invalidate;
    // SndSource::Create keeps a copy for that reason.
    return m_SndTypes[static_cast<std::size_t>(a_Index)];
}

int SndTypeList::IndexOf(const std::string& a_Name) const
{
    // Upper and lower case count as equal and the first match wins, so a later type of the same
    // name can only be reached by index.
    for (std::size_t i = 0; i < m_SndTypes.size(); ++i)
        if (strcasecmp(m_SndTypes[i].GetName().c_str(), a_Name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

const SndType& SndTypeList::Find(const std::string& a_Name) const
{
    const int index = IndexOf(a_Name);
    const SndType* pSndType = index >= 0 ? &m_SndTypes[static_cast<std::size_t>(index)] : nullptr;
    QUOR_ASSERT_MSG(pSndType != NULL, FormatString("Sound type %s not found!", a_Name.c_str()));
    return pSndType ? *pSndType : EmptyType();
}

bool SndTypeList::Add(const SndType& a_Type)
{
    const bool fileExists = xvga_file_exist(a_Type.GetFileName().c_str()) != 0;
    QUOR_ASSERT_MSG(fileExists, FormatString("Can't find filename %s while trying to add sound type!",
                                             a_Type.GetFileName().c_str()));
    if (!fileExists)
        return false;
    // Refused types take no place, so an index can differ from the entry's number in the file: if
    // entry 0 is dropped, entry 1 becomes index 0.
    m_SndTypes.push_back(a_Type);
    return true;
}

void SndTypeList::Load(const char* a_FileName)
{
    set_ini_filename(a_FileName);
    // Entries are keys of the section: a count past its keys only names missing ones, and
    // the reader never asks for more than the section holds.
    const int count = static_cast<int>(std::min<long long>(read_ini_value_setting(kTypesSection, "Count"),
                                                           static_cast<long long>(ReadIniKeys(kTypesSection).size())));
    for (int n = 0; n < count; ++n) {
        char buf[kIniTextSize];
        // Starts empty, and text that is still empty after the read is treated as a missing entry
        // and skipped.
        buf[0] = '\0';
        read_ini_string_setting(kTypesSection, std::to_string(n).c_str(), buf, kIniTextSize);
        QUOR_ASSERT_MSG(strlen(buf) != 0, FormatString("Can't find sound type %d settings", n));
        if (strlen(buf) == 0)
            continue;

        // The get_ini_argument calls below take only a position, so they depend on this call
        // having been given the line first.
        const int nrArgs = get_ini_arguments_online(buf, nullptr);
        QUOR_ASSERT_MSG(nrArgs == SNDTYPE_NR_INI_ARGS,
                        FormatString("Incorrect number of arguments found for sample type %d\nArgs=%d, Correct nr. "
                                     "of args:%d",
                                     n, nrArgs, SNDTYPE_NR_INI_ARGS));
        // A wrong count drops this entry alone; the loop goes on with the next number.
        if (nrArgs != SNDTYPE_NR_INI_ARGS)
            continue;

        SndType type;
        char text[kIniTextSize];
        get_ini_argument_string(0, text, kIniTextSize);
        type.SetName(text);
        get_ini_argument_string(1, text, kIniTextSize);
        type.SetFileName(text);
        type.SetPreload(get_ini_argument_value(2) != 0);
        bool ok = type.SetVolume(get_ini_argument_value(3));
        // The setter stands to the left of "&& ok" so that it runs even after an earlier failure,
        // and each bad value in the line is reported by its own assertion.
        ok = type.SetReverbLevel(get_ini_argument_value(4)) && ok;
        // The maximum range comes first in the line.
        ok = type.SetRanges(static_cast<float>(get_ini_argument_value(6)),
                            static_cast<float>(get_ini_argument_value(5))) &&
             ok;
        get_ini_argument_string(7, text, kIniTextSize);
        type.SetGroups(text);
        type.SetPriority(get_ini_argument_value(8));
        // One refused value is enough to leave the type out; Add can still refuse it when its file
        // is missing.
        if (ok)
            Add(type);
    }
}
