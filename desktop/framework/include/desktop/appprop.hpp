#pragma once
// Property descriptors and property values. A descriptor (shared by all objects of a
// class, owned by the class's description) carries the name, captions, default, flags and
// the type's settings; a value (one per object) carries the state (uninitialized, NULL or
// a value), the value and a saved old value, and reports its changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/appobjbase.hpp"
#include "desktop/classrec.hpp"
#include "desktop/propref.hpp"
#include "desktop/variant.hpp"

namespace dsk {

class TAppObj;
class TAppObjDesc;
class TAppProp;

// Flags of a property descriptor.
enum TAppPropFlag : std::uint16_t {
    PF_KEYPART = 0x1,
    PF_PRIMARYKEY = 0x4,
    PF_AUTOINC = 0x8,
    PF_REQUIRED = 0x20,
    PF_VOLATILE = 0x40,
    PF_EMPTY_IS_NULL = 0x80,
    PF_HAS_DETAILS = 0x200,
    PF_UPPERCASE = 0x400,
    PF_READONLY = 0x800,
    PF_KEEP_VALUE = 0x2000,
};

// The handle on one property field of an application-object class: reads and writes the
// value object of that field on any object of the class.
class TPropField {
public:
    virtual ~TPropField() = default;
    virtual TAppProp* Get(const TAppObj& object) const = 0;
    virtual void Set(TAppObj& object, TAppProp* value) const = 0;
};

// The object's destructor frees its value objects after the derived class's destructor has
// run (the dynamic type is then the base's), reading and clearing the fields through the
// derived class's member pointers; the fields are still there. The sanitizer's dynamic-type
// check would report each such access, so the two accessors are left out of it.
template <typename Obj, typename Prop>
class TPropFieldOf final : public TPropField {
public:
    explicit TPropFieldOf(Prop* Obj::*member) : m_member(member) {}
    __attribute__((no_sanitize("vptr"))) TAppProp* Get(const TAppObj& object) const override
    {
        return static_cast<const Obj&>(object).*m_member;
    }
    __attribute__((no_sanitize("vptr"))) void Set(TAppObj& object, TAppProp* value) const override
    {
        Prop* typed = value ? dynamic_cast<Prop*>(value) : nullptr;
        Assert(!value || typed, "TPropField.Set: value of the wrong class");
        static_cast<Obj&>(object).*m_member = typed;
    }

private:
    Prop* Obj::*m_member;
};

// The column sink of DescribeColumn: (kind, size, argument, -1).
using TColumnSink = std::function<void(int kind, int size, void* argument, int reserved)>;

class TAppPropDesc : public TQuorObject {
    DSK_CLASS(TAppPropDesc)
    TAppPropDesc(const std::string& name, std::uint16_t flags, std::shared_ptr<const TPropField> field,
                 const std::string& description, const std::string& caption);
    // The checked part of construction, run once the object is complete (so the class's
    // own AcceptsVarType applies): the field of the object must hold a value object
    // without descriptor; the default must be of an accepted type, and not Null when
    // required. 0x2000 adds 0x800, 0x4 adds 0x21. The descriptor goes into the value.
    void Init(const Variant& defaultValue, TAppObj* object);

    virtual void DoValidate(TAppProp& value) const;
    virtual bool AcceptsVarType(TVarType type) const;
    virtual TAppPropDesc* Clone() const;
    virtual void DescribeColumn(const TColumnSink& sink, void* argument) const;
    virtual const TClassRec& GetPropClass() const;
    virtual TVarType GetVarType(int& size) const;
    // Container descriptors: the class of the contained objects (nullptr for any other
    // descriptor), whether the contained class's descriptors are shared, the field-name
    // prefix, and whether the container refers to an object it does not hold.
    virtual const TClassRec* ContainedClass() const { return nullptr; }
    virtual bool SharesContained() const { return false; }
    virtual std::string FieldNamePrefix() const { return std::string(); }
    virtual bool IsForeignKey() const { return false; }
    virtual bool HasDefault() const { return !m_default.IsEmpty(); }

    // Required and NULL: EQuorValidate "Het veld '<caption>' moet een waarde krijgen.";
    // then the type's own checks.
    void Validate(TAppProp& value) const;
    const Variant& GetDefaultValue() const;
    bool IsDefaultNull() const { return m_default.IsNull(); }
    void AddToObjDesc(TAppObjDesc& description);

    const Variant& Default() const { return m_default; }
    std::uint16_t Flags() const { return m_flags; }
    const std::string& Name() const { return m_name; }
    const std::string& Caption() const { return m_caption; }
    // The caption without accelerator marks.
    const std::string& DisplayCaption() const { return m_displayCaption; }
    const std::string& Description() const { return m_description; }
    const std::shared_ptr<const TPropField>& Field() const { return m_field; }
    void SetFlags(std::uint16_t flags) { m_flags = flags; }

protected:
    TAppPropDesc() = default;
    // Copies the base fields into a clone.
    void CopyTo(TAppPropDesc& clone) const;

private:
    Variant m_default;
    std::uint16_t m_flags = 0;
    std::string m_name, m_caption, m_displayCaption, m_description;
    std::shared_ptr<const TPropField> m_field;
};

class TAppProp : public TAppObjBase {
    DSK_CLASS(TAppProp)
    // The owner is the object that holds the value; without descriptor (while a class is
    // described) the value is only a placeholder.
    TAppProp() : TAppObjBase(nullptr) {}
    // Attaches owner and descriptor; uninitializes unless the descriptor keeps values.
    virtual void Attach(TAppObj* object, TAppPropDesc* descriptor);

    std::string GetName() const override;
    void Validate() override;

    // The state machine.
    bool IsInitialized() const { return (m_state & kInitialized) != 0; }
    // Uninitialized is an assertion.
    bool IsNull() const;
    bool HasValue() const { return IsInitialized() && (m_state & kHasValue); }

    Variant GetAsVariant() const;
    // The central setter; returns whether the value changed.
    bool SetAsVariant(const Variant& value);
    std::string GetAsString() const;
    virtual void SetAsString(const std::string& text);
    // The empty text for NULL.
    std::string FToString() const;
    void Clear() { DoClear(); }
    virtual void SetNull() { SetAsVariant(Variant::Null()); }
    virtual void SetToDefault();
    virtual void Uninitialize() { SetAsVariant(Variant()); }
    virtual void SaveOldValue();
    virtual void RestoreOldValue();
    Variant GetOldValueAsVariant() const;
    const Variant& OldValue() const { return m_oldValue; }
    bool Assign(const TAppProp* other);
    virtual int Compare(const TAppProp& other, std::uint8_t options) const;
    void LoadDetails(void* argument) { DoLoadDetails(argument); }
    bool SaveDetails(void* argument, bool flag) { return DoSaveDetails(argument, flag); }
    virtual void AddToPropRefList(TAppPropRefList& list);
    // Container properties: the contained object (made when missing and `create` is
    // set). Any other property is the assertion "Container property expected".
    virtual TAppObj* GetContainedObj(bool create);
    // Called once every property of a new object exists (containers make their object).
    virtual void PropsCreated() {}

    TAppPropDesc* GetPropDesc() const { return m_desc; }
    TAppObj* GetObj() const;
    TAppObj* GetRootObj() const;
    int GetPropNr() const;
    TPropRef GetPropRef() const;

    // The value's own typed operations.
    virtual std::string DoGetAsString() const = 0;
    virtual std::string DoAnsiSQLDataStr(void* argument) const = 0;
    virtual bool DoAssign(const TAppProp& other) = 0;
    virtual int DoCompare(const TAppProp& other, std::uint8_t options) const = 0;
    virtual void DoClear() = 0;
    virtual Variant DoGetAsVariant() const = 0;
    virtual void DoLoadDetails(void*) {}
    // Types without details raise EFatalError "<class> doesn't support SaveDetails".
    virtual bool DoSaveDetails(void* argument, bool flag);
    virtual bool DoSetAsVariant(const Variant& value) = 0;

protected:
    enum : std::uint8_t { kContainerBit = 1, kInitialized = 2, kHasValue = 4 };
    std::uint8_t State() const { return m_state; }
    void SetState(std::uint8_t state) { m_state = state; }
    void SetInitializedValue() { m_state = static_cast<std::uint8_t>(m_state | kInitialized | kHasValue); }
    void SetNullState() { m_state = static_cast<std::uint8_t>((m_state | kInitialized) & ~kHasValue); }
    // Assertion texts of reading an uninitialized or NULL value.
    void CheckReadable(const char* method) const;
    // The typed setter: a different value (or any value while uninitialized or NULL) is
    // stored, validated and notified; a failed validation or handler puts value and state
    // back and travels on.
    template <typename T>
    bool SetTypedValue(T& field, T value)
    {
        if (IsInitialized() && !IsNull() && field == value)
            return false;
        const std::uint8_t oldState = m_state;
        T old = std::move(field);
        field = std::move(value);
        SetInitializedValue();
        try {
            ValidateAndNotify();
            Changed();
        } catch (...) {
            field = std::move(old);
            m_state = oldState;
            throw;
        }
        return true;
    }

private:
    TAppPropDesc* m_desc = nullptr;
    Variant m_oldValue;
    std::uint8_t m_state = 0;
};

// A failed validation of a property: keeps weak handles to the object and the value, so
// it may outlive both.
class EQuorValidate : public EQuorvani {
public:
    // The technical text gets " (<description class>.<property name>)" appended (only
    // " (<class>)" without value); the user text falls back to the technical text.
    EQuorValidate(const std::string& context, const TAppProp* value, const TAppObj* object, const std::string& user,
                  const std::string& technical, const std::string& method);
    const char* ClassName() const override { return "EQuorValidate"; }
    TAppObj* Object() const;
    TAppProp* Value() const;

private:
    TWeakHandle m_object, m_value;
};

class EQuorStringTooLong : public EQuorValidate {
public:
    using EQuorValidate::EQuorValidate;
    const char* ClassName() const override { return "EQuorStringTooLong"; }
};

} // namespace dsk
