#pragma once
// Sound definitions: the sample data of one sound file, read once through the resource
// files and converted to the sound system's output format (or, for music, an mp3 kept
// compressed). CSoundDefManager keeps every definition made since the sound system started,
// by file name and kind.
#include <cstdint>
#include <string>

#include "quorsupport/quorrc.hpp"
#include "shared/quorsortedlist.hpp"

enum class SoundDefKind { Def2d = 0, Def3d = 1, Stream = 2 };

class CSoundDef : public CQuorRC {
public:
    // Takes the extension from the name's last dot; it must be ".mp3" or ".wav" in any case.
    explicit CSoundDef(std::string a_Name);
    // Frees the data.
    ~CSoundDef() noexcept(false) override;

    // Reads and converts the file; false when it could not (the size is then 0).
    virtual bool Load() = 0;
    virtual SoundDefKind Kind() const = 0;

    const void* GetData() const { return m_Data; }
    std::uint32_t GetSize() const { return m_Size; }
    int GetRate() const { return m_Rate; }
    int GetBits() const { return m_Bits; }
    int GetChannels() const { return m_Channels; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetExt() const { return m_Ext; }

protected:
    // Reads the whole file into sound memory; null (after the assertion) when it cannot.
    void* ReadFile(std::uint32_t& a_Length);
    // Decodes (mp3) and converts the file to the output format, mono when forced.
    bool LoadConverted(bool a_ForceMono);

    void* m_Data = nullptr;
    std::string m_Name;
    std::string m_Ext;
    std::uint32_t m_Size = 0;
    int m_Rate = 0;
    int m_Bits = 0;
    int m_Channels = 0;
};

class CSoundDef2d : public CSoundDef {
public:
    using CSoundDef::CSoundDef;
    bool Load() override { return LoadConverted(false); }
    SoundDefKind Kind() const override { return SoundDefKind::Def2d; }
};

class CSoundDef3d : public CSoundDef {
public:
    using CSoundDef::CSoundDef;
    bool Load() override { return LoadConverted(true); }
    SoundDefKind Kind() const override { return SoundDefKind::Def3d; }
};

// Music: an ".mp3" stays the undecoded file image; any other file is converted as 2D.
class CSoundDefStream : public CSoundDef {
public:
    using CSoundDef::CSoundDef;
    bool Load() override;
    SoundDefKind Kind() const override { return SoundDefKind::Stream; }
};

using CSoundDefPtr = CQuorRCPtr<CSoundDef>;

// What the manager's list is ordered by: the name bytewise, then the kind.
struct SoundDefKey {
    std::string name;
    SoundDefKind kind = SoundDefKind::Def2d;
};

class CSoundDefManager {
public:
    CSoundDefManager();

    // Releases every definition; true.
    bool Init();
    // Asserts that the list is not locked and releases every definition.
    void Clear();

    CSoundDefPtr LoadSoundDef2d(const std::string& a_Name) { return Lookup(a_Name, SoundDefKind::Def2d); }
    CSoundDefPtr LoadSoundDef3d(const std::string& a_Name) { return Lookup(a_Name, SoundDefKind::Def3d); }
    CSoundDefPtr LoadSoundDefStream(const std::string& a_Name) { return Lookup(a_Name, SoundDefKind::Stream); }

    int Count() const { return m_List.Count(); }
    bool GetIsLocked() const { return m_List.GetIsLocked(); }

private:
    // The definition of that name and kind, made and loaded on the first request.
    CSoundDefPtr Lookup(const std::string& a_Name, SoundDefKind a_Kind);

    // Owns one pointer (one reference) per definition.
    QuorSortedList<CSoundDefPtr, SoundDefKey> m_List;
};
