#pragma once
// The string property and the numeric property base.
#include <string>

#include "desktop/appobj.hpp"

namespace dsk {

class TStringPropDesc : public TAppPropDesc {
    DSK_CLASS(TStringPropDesc)
    TStringPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                    const std::string& description, const std::string& caption, int maxLength);
    // The base checks, then: a default longer than MaxLength and flag 0x8 are refused.
    void Init(const Variant& defaultValue, TAppObj* object);
    // A text longer than MaxLength (above 0) raises EQuorStringTooLong.
    void DoValidate(TAppProp& value) const override;
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;
    std::string GetDefaultAsString() const;
    int MaxLength() const { return m_maxLength; }

protected:
    TStringPropDesc() = default;
    void CopyStringTo(TStringPropDesc& clone) const
    {
        CopyTo(clone);
        clone.m_maxLength = m_maxLength;
    }

private:
    int m_maxLength = 0;
};

class TStringProp : public TAppProp {
    DSK_CLASS(TStringProp)
    // Declares a string property on the prototype being described.
    template <typename Obj>
    static TStringPropDesc* Describe(TAppObj* prototype, TStringProp* Obj::*field, const std::string& name,
                                     const std::string& caption, const std::string& description, std::uint16_t flags,
                                     const Variant& defaultValue, int maxLength)
    {
        return DescribeProp(prototype, field, name, ":", [&](std::shared_ptr<const TPropField> handle) {
            return InitDescriptor(new TStringPropDesc(name, flags, std::move(handle), description, caption, maxLength),
                                  [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }

    std::string GetValue() const;
    bool SetValue(const std::string& text) { return DoSetValue(text); }
    // Empty with 0x80 is NULL; 0x400 upper-cases; a text too long for the descriptor is
    // cut to its maximum length (the change is still reported).
    virtual bool DoSetValue(std::string text);
    std::string GetOldValue() const;

    std::string DoGetAsString() const override { return GetValue(); }
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    void DoClear() override { SetValue(std::string()); }
    Variant DoGetAsVariant() const override { return Variant(m_value); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    const TStringPropDesc& Desc() const;
    std::string m_value;
};

// Numbers: a minimum and a maximum; Variant types 2 to 6 and 17 are accepted too.
class TNumericPropDesc : public TAppPropDesc {
    DSK_CLASS(TNumericPropDesc)
    TNumericPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                     const std::string& description, const std::string& caption, long double minValue,
                     long double maxValue)
        : TAppPropDesc(name, flags, std::move(field), description, caption), m_min(minValue), m_max(maxValue)
    {
    }
    bool AcceptsVarType(TVarType type) const override;
    TAppPropDesc* Clone() const override;
    long double MinValue() const { return m_min; }
    long double MaxValue() const { return m_max; }

protected:
    TNumericPropDesc() = default;
    void CopyNumericTo(TNumericPropDesc& clone) const;

private:
    long double m_min = 0, m_max = 0;
};

class TNumericProp : public TAppProp {
    DSK_CLASS(TNumericProp)
    virtual Variant GetValueAsVariant() const = 0;
};

} // namespace dsk
