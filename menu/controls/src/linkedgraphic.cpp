/*
 * Keeps one picture that can be loaded by file name or copied from another source, with an
 * animation optionally playing behind it. The picture object is present in either case: an
 * animation copies its current frame into it, so a reader deals with one TDIB. Pixel changes flow
 * from that object through DoChange to the owner's handler, and OnChangeFile follows once a load
 * or copy is done. Replacing the object loses its handler, so PrepareGraphicFromType ends by
 * installing it again.
 */
#include "menu/linkedgraphic.hpp"

#include <algorithm>
#include <cctype>

#include "menu/targa.hpp"
#include "plat/path.hpp"

namespace menu {

TQuorLinkedGraphic::TQuorLinkedGraphic() : m_graphic(std::make_unique<TDIB>())
{
}

TQuorLinkedGraphic::~TQuorLinkedGraphic()
{
    m_graphic->OnChange = nullptr;
    if (m_animation)
        m_animation->OnChange = nullptr;
}

int TQuorLinkedGraphic::GraphicTypeFromExtension(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t sep = fileName.find_last_of("/\\");
    // A dot before the last separator belongs to a directory, so dir.tga/a has no type.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return 0;
    std::string ext = fileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".bmp")
        return 1;
    if (ext == ".tga")
        return 2;
    if (ext == ".qad")
        return 3;
    if (ext == ".avi")
        return 4;
    return 0;
}

void TQuorLinkedGraphic::PrepareGraphicFromType(int type)
{
    dsk::Assert(type >= 0 && type <= 4, std::string(ClassName()) + ".PrepareGraphicFromType:  Unhandled case-part");
    // The old objects are silenced before they are destroyed and replaced. Types 0 and 1 both end
    // as a plain TDIB; 3 and 4 add an animation whose frames go into it.
    m_graphic->OnChange = nullptr;
    if (m_animation)
        m_animation->OnChange = nullptr;
    m_animation.reset();
    if (type == 2)
        m_graphic = std::make_unique<TTarga>();
    else
        m_graphic = std::make_unique<TDIB>();
    if (type >= 3) {
        m_animation = std::make_unique<TQuorAnimation>();
        m_animation->OnChange = [this](TQuorAnimation*) { ShowFrame(); };
    }
    Install();
}

void TQuorLinkedGraphic::SetFilename(const std::string& name)
{
    // With any other storage the call does nothing, and the name is not even checked.
    if (Storage != SL_EXTERNAL)
        return;
    dsk::Assert(name.empty() || plat::file_exists(name),
                std::string(ClassName()) + ".SetFilename:  File \"" + name + "\" not found");
    // The same name is not loaded again, even if the file has changed.
    if (name == m_filename)
        return;
    m_filename = name;
    PrepareGraphicFromType(GraphicTypeFromExtension(name));
    if (!name.empty() && m_animation)
        m_animation->LoadFromFile(name);
    else if (!name.empty())
        m_graphic->LoadFromFile(name);
    DoChange();
    DoChangeFile();
}

void TQuorLinkedGraphic::Assign(const TQuorLinkedGraphic& source)
{
    if (&source == this)
        return;
    m_filename = source.m_filename;
    Storage = source.Storage;
    // The picture class follows the source's, so a Targa stays a Targa and an animation
    // plays on.
    if (source.m_animation) {
        PrepareGraphicFromType(3);
        m_animation->Assign(source.m_animation.get());
        DoChangeFile();
        return;
    }
    // The picture object is kept when the class already matches, so references from Graphic() stay
    // valid across the copy.
    if (m_animation || source.m_graphic->ClassName() != std::string(m_graphic->ClassName()))
        PrepareGraphicFromType(dynamic_cast<const TTarga*>(source.m_graphic.get()) ? 2 : 1);
    m_graphic->Assign(source.m_graphic.get());
    DoChangeFile();
}

void TQuorLinkedGraphic::Assign(const TGraphic* source)
{
    if (const auto* animation = dynamic_cast<const TQuorAnimation*>(source)) {
        PrepareGraphicFromType(3);
        m_animation->Assign(animation);
        DoChangeFile();
        return;
    }
    if (m_animation)
        PrepareGraphicFromType(1);
    // A plain bitmap given to a holder of a Targa leaves the Targa object in place.
    if (dynamic_cast<const TTarga*>(source) && !dynamic_cast<TTarga*>(m_graphic.get()))
        PrepareGraphicFromType(2);
    m_graphic->Assign(source);
    DoChangeFile();
}

void TQuorLinkedGraphic::SetOnChange(std::function<void(TQuorLinkedGraphic*)> handler)
{
    m_onChange = std::move(handler);
    Install();
}

void TQuorLinkedGraphic::Install()
{
    m_graphic->OnChange = [this](TDIB*) { DoChange(); };
}

void TQuorLinkedGraphic::ShowFrame()
{
    if (m_animation->Empty()) {
        m_graphic->Clear();
        return;
    }
    const TDIB* frame = m_animation->GetFrame(m_animation->FrameIndex());
    m_graphic->Assign(frame);
}

void TQuorLinkedGraphic::DoChange()
{
    if (m_onChange)
        m_onChange(this);
}

void TQuorLinkedGraphic::DoChangeFile()
{
    if (OnChangeFile)
        OnChangeFile(this);
}

} // namespace menu
