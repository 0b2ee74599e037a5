#pragma once
// Container and foreign-key properties: a whole application object held inside another
// one (its properties appear in the holder's location table) or referred to by it.
#include <string>

#include "desktop/appobj.hpp"

namespace dsk {

class TGenericContainerPropDesc : public TAppPropDesc {
    DSK_CLASS(TGenericContainerPropDesc)
    TGenericContainerPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                              const std::string& description, const std::string& caption, const TClassRec& objectClass,
                              const std::string& prefix, bool shares);
    TAppPropDesc* Clone() const override;
    const TClassRec& GetPropClass() const override;
    bool HasDefault() const override { return true; }
    // Called before the contained class is expanded into a location table.
    virtual void Prepare() {}
    const TClassRec* ContainedClass() const override { return m_class; }
    bool SharesContained() const override { return m_shares; }
    std::string FieldNamePrefix() const override { return m_prefix; }

protected:
    TGenericContainerPropDesc() = default;
    void CopyContainerTo(TGenericContainerPropDesc& clone) const;

private:
    const TClassRec* m_class = nullptr;
    std::string m_prefix;
    bool m_shares = false;
};

class TGenericFKPropDesc : public TGenericContainerPropDesc {
    DSK_CLASS(TGenericFKPropDesc)
    TGenericFKPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                       const std::string& description, const std::string& caption, const TClassRec& objectClass,
                       const std::string& prefix, bool shares, int setting);
    TAppPropDesc* Clone() const override;
    const TClassRec& GetPropClass() const override;
    bool IsForeignKey() const override { return true; }
    int Setting() const { return m_setting; }

protected:
    TGenericFKPropDesc() = default;

private:
    int m_setting = 0;
};

// The contained (or referred) object, owned; made on demand, or with the holder for a
// container.
class TGenericContainerProp : public TAppProp {
    DSK_CLASS(TGenericContainerProp)
    ~TGenericContainerProp() override;
    bool HasContainedObj() const { return m_contained != nullptr; }
    const TGenericContainerPropDesc& GetContainerPropDesc() const;
    // The object; made when missing and `create` is set, only once the holder's model is
    // complete ("Creation not allowed"). A pending reset gives the new object its
    // defaults.
    TAppObj* GetContainedObj(bool create) override;
    // The value's own step; then the contained object gets its defaults now, or when it
    // is made.
    void SetToDefault() override;
    void SetNull() override;
    void Uninitialize() override;
    bool ResetPending() const { return (State() & kContainerBit) != 0; }

    std::string DoGetAsString() const override;
    std::string DoAnsiSQLDataStr(void* argument) const override;
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
    void DoClear() override {}
    Variant DoGetAsVariant() const override;
    bool DoSetAsVariant(const Variant& value) override;

private:
    void SetResetPending(bool pending);
    TAppObj* m_contained = nullptr;
};

class TContainerProp : public TGenericContainerProp {
    DSK_CLASS(TContainerProp)
    // The contained object's properties compared along its description, NULL or not.
    int Compare(const TAppProp& other, std::uint8_t options) const override;
    void PropsCreated() override { GetContainedObj(true); }
    bool DoAssign(const TAppProp& other) override;
    int DoCompare(const TAppProp& other, std::uint8_t options) const override;
};

class TGenericFKProp : public TGenericContainerProp {
    DSK_CLASS(TGenericFKProp)
};

// Declaration functions of the family's pattern.
template <typename Obj>
TGenericContainerPropDesc* DescribeContainer(TAppObj* prototype, TContainerProp* Obj::*field, const std::string& name,
                                             const std::string& caption, const TClassRec& objectClass,
                                             const std::string& prefix, bool shares)
{
    return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
        return InitDescriptor(
            new TGenericContainerPropDesc(name, 0, std::move(handle), "", caption, objectClass, prefix, shares),
            [&](auto& d) { d.Init(Variant(), prototype); });
    });
}

template <typename Obj>
TGenericFKPropDesc* DescribeForeignKey(TAppObj* prototype, TGenericFKProp* Obj::*field, const std::string& name,
                                       const std::string& caption, const TClassRec& objectClass,
                                       const std::string& prefix, int setting)
{
    return DescribeProp(prototype, field, name, "", [&](std::shared_ptr<const TPropField> handle) {
        return InitDescriptor(
            new TGenericFKPropDesc(name, 0, std::move(handle), "", caption, objectClass, prefix, false, setting),
            [&](auto& d) { d.Init(Variant(), prototype); });
    });
}

} // namespace dsk
