#pragma once
// The picture holder of the menu's picture controls: it keeps a file name, makes the
// picture class the file's extension asks for (".bmp": TDIB, ".tga": TTarga, ".qad" and
// ".avi": a playing TQuorAnimation), loads it, and tells its owner when the picture
// changes (OnChange, installed on the picture) and when a new file or picture was put in
// (OnChangeFile). An animation shows through the holder's TDIB: each frame it moves to is
// put into that picture, which tells the owner as any change does.
#include <functional>
#include <memory>
#include <string>

#include "menu/dib.hpp"
#include "menu/quoranimation.hpp"

namespace menu {

enum TStorageLocation { SL_INTERNAL = 0, SL_EXTERNAL = 1 };

class TQuorLinkedGraphic : public dsk::TQuorObject {
public:
    TQuorLinkedGraphic();
    ~TQuorLinkedGraphic() override;
    const char* ClassName() const override { return "TQuorLinkedGraphic"; }

    // 0 unknown, 1 ".bmp", 2 ".tga", 3 ".qad", 4 ".avi" (extension without case).
    static int GraphicTypeFromExtension(const std::string& fileName);

    TStorageLocation Storage = SL_EXTERNAL;
    const std::string& Filename() const { return m_filename; }
    // External storage: a name of a missing file is an assertion; a new name remakes the
    // picture by its extension and loads the file (an empty name leaves an empty
    // picture), then OnChange and OnChangeFile. Internal storage: nothing changes.
    void SetFilename(const std::string& name);
    // Frees the picture and makes a new, empty one: 0 and 1 a TDIB, 2 a TTarga, 3 and 4 an
    // animation; other types are an assertion.
    void PrepareGraphicFromType(int type);

    // The picture shown (never null): the bitmap or Targa, or the animation's frame.
    TDIB& Graphic() { return *m_graphic; }
    const TDIB& Graphic() const { return *m_graphic; }
    // The animation held for types 3 and 4, else null.
    TQuorAnimation* Animation() const { return m_animation.get(); }

    // Another holder: its name, storage and picture (shared), then OnChangeFile.
    void Assign(const TQuorLinkedGraphic& source);
    // A picture: assigned into the own picture (null empties it), then OnChangeFile.
    void Assign(const TGraphic* source);

    // The owner's handler for changes of the picture itself, installed on every picture.
    void SetOnChange(std::function<void(TQuorLinkedGraphic*)> handler);
    std::function<void(TQuorLinkedGraphic*)> OnChangeFile;

protected:
    virtual void DoChange();
    virtual void DoChangeFile();

private:
    void Install();
    // Puts the animation's current frame into the picture shown.
    void ShowFrame();
    std::string m_filename;
    std::unique_ptr<TDIB> m_graphic;
    std::unique_ptr<TQuorAnimation> m_animation;
    std::function<void(TQuorLinkedGraphic*)> m_onChange;
};

} // namespace menu
