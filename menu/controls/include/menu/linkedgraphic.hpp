#pragma once
// The picture holder of the menu's picture controls: it keeps a file name, makes the
// picture class the file's extension asks for (".bmp": TDIB, ".tga": TTarga), loads it,
// and tells its owner when the picture changes (OnChange, installed on the picture) and
// when a new file or picture was put in (OnChangeFile).
#include <functional>
#include <memory>
#include <string>

#include "menu/dib.hpp"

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
    // Frees the picture and makes a new, empty one: 0 and 1 a TDIB, 2 a TTarga; other
    // types are an assertion (animations are not held yet).
    void PrepareGraphicFromType(int type);

    // The picture (never null); every picture kind held is a TDIB.
    TDIB& Graphic() { return *m_graphic; }
    const TDIB& Graphic() const { return *m_graphic; }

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
    std::string m_filename;
    std::unique_ptr<TDIB> m_graphic;
    std::function<void(TQuorLinkedGraphic*)> m_onChange;
};

} // namespace menu
