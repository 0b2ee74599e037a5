/*
 * Gives application objects date and yes/no values, each split into a descriptor with the fixed
 * settings and a value object with the current content. Describe builds the descriptor for a field
 * of a prototype object and runs its Init checks. Later writes go through SetValue into the
 * virtual DoSetValue, so an override there also sees a clear. The value objects read their
 * settings back through Desc(), which relies on the descriptor being of the matching type.
 */
#pragma once
// The date and boolean properties.
#include <string>

#include "desktop/appobj.hpp"

namespace dsk {

// The constructor takes the maximum before the minimum, unlike the numeric descriptors. Both are
// TDateTime, so swapped arguments would still compile.
class TDatePropDesc : public TAppPropDesc {
    DSK_CLASS(TDatePropDesc)
    TDatePropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                  const std::string& description, const std::string& caption, const std::string& displayFormat,
                  TDateTime maxDate, TDateTime minDate);
    // The base checks, then: a default must be a date between minimum and maximum.
    void Init(const Variant& defaultValue, TAppObj* object);
    // A date outside minimum..maximum raises EQuorValidate.
    void DoValidate(TAppProp& value) const override;
    bool AcceptsVarType(TVarType type) const override;
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;
    const std::string& DisplayFormat() const { return m_format; }
    TDateTime MaxDate() const { return m_max; }
    TDateTime MinDate() const { return m_min; }

protected:
    // Leaves the format empty and both limits at 0, so whoever builds a descriptor this way has to
    // fill in all three.
    TDatePropDesc() = default;

private:
    std::string m_format;
    TDateTime m_max = 0, m_min = 0;
};

class TDateProp : public TAppProp {
    DSK_CLASS(TDateProp)
    // A format with "yy" but not "yyyy" gets its first "yy" widened to "yyyy".
    template <typename Obj>
    static TDatePropDesc* Describe(TAppObj* prototype, TDateProp* Obj::*field, std::string format, TDateTime maxDate,
                                   TDateTime minDate, const Variant& defaultValue, std::uint16_t flags,
                                   const std::string& description, const std::string& caption, const std::string& name)
    {
        // Must come before the descriptor is built, because the lambda below captures format by
        // reference and the descriptor receives the widened text: "dd-mm-yy" arrives as
        // "dd-mm-yyyy".
        format = WidenYear(format);
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            // The generic parameter keeps the type that InitDescriptor passes, so d.Init picks the
            // Init with the minimum and maximum check, not just the base one.
            return InitDescriptor(
                new TDatePropDesc(name, flags, std::move(handle), description, caption, format, maxDate, minDate),
                [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }
    static std::string WidenYear(std::string format);

    TDateTime GetValue() const;
    // Not virtual itself. Derived classes change how a date is stored by overriding DoSetValue,
    // and callers of SetValue follow along.
    bool SetValue(TDateTime date) { return DoSetValue(date); }
    virtual bool DoSetValue(TDateTime date);
    // The text as a date in the short date format; a bad text raises EConvertError.
    void SetAsString(const std::string& text) override;
    // No default: uninitialized; Null: NULL; 1.0: today; else the default.
    void SetToDefault() override;

    std::string DoGetAsString() const override;
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    // Clears by storing 0 through the normal write path and drops the bool result.
    void DoClear() override { SetValue(0); }
    // Reads the field directly, without GetValue and without a NULL test, so a date never set
    // comes out as a date Variant of 0.
    Variant DoGetAsVariant() const override { return Variant::FromDate(m_date); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    // The cast is unchecked: the property must have a descriptor, and it must be a TDatePropDesc.
    const TDatePropDesc& Desc() const { return static_cast<const TDatePropDesc&>(*GetPropDesc()); }
    // Starts at 0, the same number DoClear writes, so the field alone does not tell an unset date
    // from a cleared one.
    TDateTime m_date = 0;
};

class TBooleanPropDesc : public TAppPropDesc {
    DSK_CLASS(TBooleanPropDesc)
    TBooleanPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                     const std::string& description, const std::string& caption, const std::string& falseText,
                     const std::string& trueText);
    // The base checks, then: equal texts are refused.
    void Init(const Variant& defaultValue, TAppObj* object);
    bool AcceptsVarType(TVarType type) const override;
    TAppPropDesc* Clone() const override;
    void DescribeColumn(const TColumnSink& sink, void* argument) const override;
    const TClassRec& GetPropClass() const override;
    TVarType GetVarType(int& size) const override;
    const std::string& TrueString() const { return m_true; }
    const std::string& FalseString() const { return m_false; }

protected:
    TBooleanPropDesc() = default;

private:
    // Set to the two display texts. They must differ, since SetAsString recognises a value by
    // comparing with them.
    std::string m_true, m_false;
};

class TBooleanProp : public TAppProp {
    DSK_CLASS(TBooleanProp)
    template <typename Obj>
    static TBooleanPropDesc* Describe(TAppObj* prototype, TBooleanProp* Obj::*field, const std::string& falseText,
                                      const std::string& trueText, const Variant& defaultValue, std::uint16_t flags,
                                      const std::string& description, const std::string& caption,
                                      const std::string& name)
    {
        return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
            // The false text goes before the true text, here and in the constructor. Both are
            // plain strings, so a swap compiles and inverts what is shown and parsed.
            return InitDescriptor(
                new TBooleanPropDesc(name, flags, std::move(handle), description, caption, falseText, trueText),
                [&](auto& d) { d.Init(defaultValue, prototype); });
        });
    }

    bool GetValue() const;
    bool SetValue(bool value) { return DoSetValue(value); }
    virtual bool DoSetValue(bool value);
    // False when NULL.
    bool FToBoolean() const;
    // The true or false text exactly, else the generic conversion.
    void SetAsString(const std::string& text) override;

    std::string DoGetAsString() const override;
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    // A cleared value holds false, so the stored bool cannot tell NULL from a real false; code
    // that cares has to ask for NULL separately.
    void DoClear() override { SetValue(false); }
    Variant DoGetAsVariant() const override { return Variant(m_value); }
    bool DoSetAsVariant(const Variant& value) override;

private:
    // Same unchecked cast as for dates: the descriptor must exist and be a TBooleanPropDesc.
    const TBooleanPropDesc& Desc() const { return static_cast<const TBooleanPropDesc&>(*GetPropDesc()); }
    bool m_value = false;
};

} // namespace dsk
