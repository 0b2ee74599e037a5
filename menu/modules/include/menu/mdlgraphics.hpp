#pragma once
// The one place where the menu turns a picture name into a picture: a loose Targa of the
// picture folder wins, else the item of the resource containers. It also fills the
// windowless buttons' picture sets from numbered Targas.
#include <map>
#include <memory>
#include <string>

#include "menu/basemanager.hpp"
#include "plat/gui.hpp"

namespace menu {

class TDIB;
class TTarga;

// The states of a button's pictures.
enum TGDIButtonState { gbsUp = 0, gbsDown = 1, gbsFocused = 2, gbsHovered = 3, gbsDisabled = 4 };

// What the graphics module fills of a button definition: its size, a picture per state
// and the caption rectangle.
class IButtonPictures {
public:
    virtual ~IButtonPictures() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetSize(int width, int height) = 0;
    // The definition takes its own share of the picture.
    virtual void AssignState(TGDIButtonState state, const TDIB& picture) = 0;
    virtual void SetCaptionRect(const plat::gui::TRect& rect) = 0;
};

class TGraphicsModule : public TModule {
public:
    const char* ClassName() const override { return "TGraphicsModule"; }

    // While one lives, the module reads each picture name once: a name asked again gets
    // the picture read the first time (its image shared, not decoded again), or false
    // again. The button definitions are filled through one, as several share a set.
    class TSharedPictures {
    public:
        explicit TSharedPictures(const TGraphicsModule& module);
        ~TSharedPictures();
        TSharedPictures(const TSharedPictures&) = delete;
        TSharedPictures& operator=(const TSharedPictures&) = delete;

    private:
        friend class TGraphicsModule;
        const TGraphicsModule& m_module;
        TSharedPictures* m_outer;
        std::map<std::string, std::unique_ptr<TTarga>> m_read; // null: neither place has it
    };

    // Picture name without extension; false (the target unchanged) when neither the
    // picture folder nor the containers hold it.
    bool GetTargaFromFile(const std::string& name, TTarga* targa) const;
    // Five pictures base + "0".."4": 0 up (and the size), 1 down, 2 hovered and focused,
    // 3 disabled, 4 focused.
    void LoadButtonDefinition(IButtonPictures& definition, const std::string& base) const;
    // base + "0": up and disabled (and the size); base + "1": hovered, down, focused.
    void LoadTwoStateDefinition(IButtonPictures& definition, const std::string& base) const;
    static void SetCaptionMargins(IButtonPictures& definition, int left, int top, int right, int bottom);

    // The picture folder with its separator.
    const std::string& PictureFolder() const { return m_folder; }
    // The file of a picture: the folder, the name and ".tga", never above the program's
    // folder.
    std::string PictureFile(const std::string& name) const;

protected:
    // Reads [General] BitMap of the menu INI (none: the program's folder).
    void DoCreated() override;

private:
    bool ReadTarga(const std::string& name, TTarga* targa) const;

    std::string m_folder;
    mutable TSharedPictures* m_shared = nullptr;
};

} // namespace menu
