#pragma once
// The menu's animation loaders. A loader reads an animation's description when it is
// made and hands out one frame at a time as a TDIB: `TQuorQADLoader` for QAD files (an
// INI file naming one strip picture or one picture per frame), `TQuorAVILoader` for
// uncompressed AVI videos. The factory picks the class by extension and shares a loader
// between users of the same file as long as the file's modification time is unchanged.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "desktop/quorobj.hpp"
#include "menu/avifile.hpp"
#include "menu/dib.hpp"

namespace menu {

class TIniFile;

struct TQuorLoopProperties {
    bool HasLoop = false;
    std::int32_t LoopCount = 0; // 0: without end
    std::int32_t LoopStartIndex = 0;
    std::int32_t LoopEndIndex = 0;
    bool operator==(const TQuorLoopProperties&) const = default;
};

struct TQuorAnimationProperties {
    std::uint32_t FrameCount = 0;
    std::int32_t FramesPerSecond = 0;
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
    TQuorLoopProperties Loop;
    bool operator==(const TQuorAnimationProperties&) const = default;
};

class TQuorAnimationLoader : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TQuorAnimationLoader"; }
    const std::string& FileName() const { return m_fileName; }
    const TQuorAnimationProperties& Properties() const { return m_properties; }
    // The frame's picture: valid until the next call on this loader.
    virtual TDIB& GetFrame(std::uint32_t index) = 0;

protected:
    explicit TQuorAnimationLoader(std::string fileName) : m_fileName(std::move(fileName)) {}
    // The assertion text prefix of a method: "<class>.<method>: ".
    std::string Where(const char* method) const;
    std::string m_fileName;
    TQuorAnimationProperties m_properties;
};

class TQuorQADLoader : public TQuorAnimationLoader {
public:
    // Opens the QAD file: a missing file, a FrameCount below 1, a missing frame key or a
    // frame file that does not exist are assertions.
    explicit TQuorQADLoader(std::string fileName);
    ~TQuorQADLoader() override;
    const char* ClassName() const override { return "TQuorQADLoader"; }

    // Strip: the frame's slot of the strip stretched onto FrameWidth x FrameHeight at 24
    // bits; separate frames: the frame's picture as its file holds it. A file that vanished
    // since gives an empty picture.
    TDIB& GetFrame(std::uint32_t index) override;
    // A Targa for ".tga", a bitmap for ".bmp"; other extensions " Unhandled case-part".
    std::unique_ptr<TDIB> LoadPicture(const std::string& fileName) const;
    // A bare name lies in the QAD file's folder; a name with a folder part is taken as it
    // stands (relative to the current folder). Both through the path resolver.
    std::string ResolveFrameName(const std::string& name) const;

    bool IsStrip() const { return m_strip; }
    std::uint8_t AnimationType() const { return m_type; }
    const std::vector<std::string>& FrameNames() const { return m_names; }

private:
    void Open();
    TDIB m_frame;
    std::uint8_t m_type = 1;
    bool m_strip = true;
    std::vector<std::string> m_names;
    std::unique_ptr<TIniFile> m_ini;
};

class TQuorAVILoader : public TQuorAnimationLoader {
public:
    // Reads the file: one that is no AVI, one without a video stream and one with frames
    // the reader cannot decode are assertions with the user's texts.
    explicit TQuorAVILoader(std::string fileName);
    const char* ClassName() const override { return "TQuorAVILoader"; }
    // Index from the stream's start frame; outside start..length-1 "AVI Frame index
    // error". A frame that does not decode leaves the previous picture.
    TDIB& GetFrame(std::uint32_t index) override;

private:
    void Open();
    std::vector<std::uint8_t> m_bytes;
    avifile::AviVideo m_video;
    TDIB m_frame;
};

class TQuorAnimationLoaderFactory : public dsk::TQuorObject {
public:
    const char* ClassName() const override { return "TQuorAnimationLoaderFactory"; }
    // The one factory, made on first use and freed by the finalization registry.
    static TQuorAnimationLoaderFactory& Instance();
    static bool HasInstance();

    // A loader of the file, shared with earlier callers while the file's modification
    // time is what it was when the loader was made.
    TQuorAnimationLoader* GetLoader(const std::string& fileName);
    // Gives a loader back; the last user frees it. A loader not held is ignored.
    void ReleaseLoader(TQuorAnimationLoader* loader);
    // A new loader by extension (".qad", ".avi"); anything else " Unhandled case-part".
    std::unique_ptr<TQuorAnimationLoader> SelectAnimationLoader(const std::string& fileName);

    std::size_t Count() const { return m_items.size(); }
    ~TQuorAnimationLoaderFactory() override;

private:
    TQuorAnimationLoaderFactory() = default;
    struct Item {
        std::unique_ptr<TQuorAnimationLoader> loader;
        std::int64_t age = 0;
        int uses = 0;
    };
    std::vector<Item> m_items;
};

// The file's age: its modification time in nanoseconds, 0 when it does not exist.
std::int64_t AnimationFileAge(const std::string& fileName);

} // namespace menu
