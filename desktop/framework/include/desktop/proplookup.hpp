/*
 * Holds three kinds of value: free text with suggestions, a number that selects from a fixed list,
 * and unlimited text. Each kind pairs a descriptor, which carries the settings and owns the list
 * if there is one, with a value object that carries only the text or the index. Describe creates
 * the descriptor for a prototype's field and initialises it with the default value. Writes and
 * clears pass through SetValue to the virtual DoSetValue, while DoGetAsVariant reads the stored
 * field directly.
 */
#pragma once
// Lookup, indexed-lookup and memo properties: a text with a list of suggestions, an index
// into a fixed list, and a text without length limit.
#include <memory>
#include <string>
#include <vector>

#include "desktop/propstring.hpp"
#include "desktop/stringlist.hpp"

namespace dsk {

class TLookupPropDesc : public TAppPropDesc {
    DSK_CLASS(TLookupPropDesc)
    TLookupPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                    const std::string& description, const std::string& caption, int maxLength,
                    const std::vector<std::string>& lookup);
    // The list is held by a unique_ptr, so the descriptor has no implicit copy; a clone needs a
    // list of its own and cannot share this one.
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;
    // Converts the default Variant to text on each call; nothing is cached.
    std::string GetDefaultText() const { return GetDefaultValue().AsString(); }
    int MaxLength() const { return m_maxLength; }
    // The suggestions; nullptr when there are none.
    TStringList* LookupList() const { return m_list.get(); }

protected:
    // Leaves the maximum length at 0 and the list absent until the creator fills them in.
    TLookupPropDesc() = default;

private:
    int m_maxLength = 0;
    // Sole owner of the suggestions. LookupList hands out a borrowed pointer that is valid only
    // while this descriptor lives and must not be deleted by the caller.
    std::unique_ptr<TStringList> m_list;
};

class TLookupProp : public TAppProp {
    DSK_CLASS(TLookupProp)
    template <typename Obj>
    static TLookupPropDesc* Describe(TAppObj* prototype, TLookupProp* Obj::*field, const std::string& name,
                                     const std::string& caption, const std::string& description, std::uint16_t flags,
                                     const Variant& defaultValue, int maxLength, const std::vector<std::string>& lookup)
    {
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            // Describe takes caption before description, but the constructor wants description
            // before caption. All are strings, so the compiler would not notice a mix-up.
            return InitDescriptor(
                new TLookupPropDesc(name, flags, std::move(handle), description, caption, maxLength, lookup),
                [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }
    // Any text is taken: no length or list check, no upper-casing.
    virtual bool DoSetValue(std::string text);
    std::string GetValue() const;
    bool SetValue(const std::string& text) { return DoSetValue(text); }

    std::string DoGetAsString() const override { return GetValue(); }
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    // Clearing stores an empty text through SetValue, so an overridden DoSetValue takes part.
    void DoClear() override { SetValue(std::string()); }
    // Returns the stored text itself, while DoGetAsString goes through GetValue.
    Variant DoGetAsVariant() const override { return Variant(m_text); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    std::string m_text;
};

// The range comes from the numeric base as long double, and the list is held apart from it, so a
// change to one does not adjust the other.
class TIndexedLookupPropDesc : public TNumericPropDesc {
    DSK_CLASS(TIndexedLookupPropDesc)
    TIndexedLookupPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                           const std::string& description, const std::string& caption, long double minValue,
                           long double maxValue, const std::vector<std::string>& lookup);
    // An index outside minimum..maximum raises EQuorValidate.
    void DoValidate(TAppProp& value) const override;
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;
    // The nearest integers, clamped to the 32-bit range.
    int GetMinAsInteger() const;
    int GetMaxAsInteger() const;
    int GetDefaultIndex() const;
    // Borrowed from the descriptor, which keeps ownership; a default-constructed descriptor gives
    // nullptr.
    TStringList* LookupList() const { return m_list.get(); }

protected:
    TIndexedLookupPropDesc() = default;

private:
    std::unique_ptr<TStringList> m_list;
};

class TIndexedLookupProp : public TNumericProp {
    DSK_CLASS(TIndexedLookupProp)
    template <typename Obj>
    static TIndexedLookupPropDesc*
    Describe(TAppObj* prototype, TIndexedLookupProp* Obj::*field, const std::string& name, const std::string& caption,
             const std::string& description, std::uint16_t flags, const Variant& defaultValue, long double minValue,
             long double maxValue, const std::vector<std::string>& lookup)
    {
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            // Caption and description change places here too, and the minimum goes before the
            // maximum, the reverse of the date descriptor.
            return InitDescriptor(new TIndexedLookupPropDesc(name, flags, std::move(handle), description, caption,
                                                             minValue, maxValue, lookup),
                                  [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }
    // Serves the numeric base, which deals in doubles: index 3 becomes 3.0. A double holds each
    // 32-bit integer exactly, so nothing is lost. DoGetAsVariant below returns the index as an
    // integer instead.
    Variant GetValueAsVariant() const override { return Variant(double(GetValue())); }
    int GetValue() const;
    virtual bool DoSetValue(int index);
    // Forwards to the virtual DoSetValue, the one place a derived class has to override to change
    // how an index is stored.
    bool SetValue(int index) { return DoSetValue(index); }

    // The list entry without its accelerator mark.
    std::string DoGetAsString() const override;
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    // Stores index 0, which can also be an ordinary choice, so a cleared property is not
    // recognisable by its index alone.
    void DoClear() override { SetValue(0); }
    Variant DoGetAsVariant() const override { return Variant(m_index); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    int m_index = 0;
};

// Adds no fields and no Init of its own: the constructor is inherited, and Describe ends up in the
// base Init, so no length check applies to the default.
class TMemoPropDesc : public TAppPropDesc {
    DSK_CLASS(TMemoPropDesc)
    using TAppPropDesc::TAppPropDesc;
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;

protected:
    // The using line above does not inherit a default constructor. Declaring it here keeps bare
    // construction from being public.
    TMemoPropDesc() = default;
};

class TMemoProp : public TAppProp {
    DSK_CLASS(TMemoProp)
    template <typename Obj>
    static TMemoPropDesc* Describe(TAppObj* prototype, TMemoProp* Obj::*field, const std::string& name,
                                   const std::string& caption, const std::string& description, std::uint16_t flags,
                                   const Variant& defaultValue)
    {
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            // Description goes before caption in the constructor, the reverse of the order
            // Describe receives them in.
            return InitDescriptor(new TMemoPropDesc(name, flags, std::move(handle), description, caption),
                                  [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }
    std::string GetValue() const;
    // As the string property, without a length limit.
    virtual bool DoSetValue(std::string text);
    bool SetValue(const std::string& text) { return DoSetValue(text); }

    std::string DoGetAsString() const override { return GetValue(); }
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    // An empty text goes through SetValue, so the NULL handling in DoSetValue applies to a clear
    // as well.
    void DoClear() override { SetValue(std::string()); }
    Variant DoGetAsVariant() const override { return Variant(m_text); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    std::string m_text;
};

} // namespace dsk
