#pragma once
// Application objects, their descriptions, sort orders and models, and the one registry
// of models `GLOBAL_APP`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/appprop.hpp"
#include "desktop/utils.hpp"

namespace dsk {

class TAppModel;
class TAppObjDesc;
class TAppSortOrder;
class TAppObjTypeStack;

// Where one property value lies inside an application object.
struct TAppPropLoc {
    std::int16_t depth;
    const TPropField* fields[10];
    std::int16_t joins[10];
    std::int16_t skips[10];
    TAppPropDesc* desc;
    int flags; // bit 0 nested, bit 1 shared descriptor
};

class TAppPropLocArray : public TDynamicArray {
public:
    TAppPropLocArray() : TDynamicArray(5, static_cast<int>(sizeof(TAppPropLoc))) {}
    const char* ClassName() const override { return "TAppPropLocArray"; }
    TAppPropLoc& At(int index) const { return *static_cast<TAppPropLoc*>(GetPtr(index)); }
    void Append(const TAppPropLoc& loc);
};

class TAppObj : public TAppObjBase {
    DSK_CLASS(TAppObj)
    TAppObj();
    ~TAppObj() override;
    // The creation step: finds the class's description ("AppObjDesc not found") and
    // creates the properties (once the model is complete).
    void AfterConstruction();
    // A new object of the class through its class record.
    template <typename T>
    static T* New()
    {
        return static_cast<T*>(T::StaticClass().Create());
    }

    void FlushChildChanges() override;
    void FlushChildValidations() override;
    std::string GetName() const override;
    void Validate() override;

    virtual bool DoAssign(const TAppObj& other);
    virtual void DoLoadDetails(void*) {}
    virtual void DoSetToDefaults() {}
    virtual void SetToDefaults();
    virtual void DoValidate() {}
    virtual TPropRef GetDescribingPropRef() const;
    virtual bool GetOption() const;
    virtual std::string GetPluralCaption() const;
    virtual std::string GetSingularCaption() const;
    // The class itself or its ancestor whose parent is TAppObj.
    const TClassRec& GetBaseAppObjClass() const;
    // The texts of the default sort order's display list, separated by one blank.
    virtual std::string GetDisplayString() const;

    TAppObjDesc* GetObjDesc() const;
    TAppObj* GetOwnerObj() const;
    TAppObj* GetRootObj() const;

    // Copies the other object's properties with both channels off, so its handlers hear
    // of it once.
    bool Assign(const TAppObj* other);
    bool AssignProps(const TAppObj& other);
    bool UninitializeAll();
    void LoadDetails(void* argument);
    void SetToDefaultsQuietly();

    TAppProp* GetPropByNr(int index) const;
    TAppProp* GetPropByRef(const TPropRef& path);
    // As GetPropByNr, making missing contained objects when `create` is set; the location
    // and the descriptor come with the value (nullptr when a container on the way is
    // empty).
    TAppProp* GetPropLocEx(int index, bool create, const TAppPropLoc** loc = nullptr, TAppPropDesc** desc = nullptr);
    // As GetPropByRef, making missing contained objects when `create` is set; the
    // descriptor comes from the description.
    TAppProp* GetPropByRefEx(const TPropRef& path, bool create, TAppPropDesc** desc = nullptr);
    TPropRef GetFirstAllocatedPropRef(bool& found) const;
    bool GetNextAllocatedPropRef(TPropRef& path) const;
    // -1 when there is none.
    int FirstAllocatedPropNr() const;
    int NextAllocatedPropNr(int index) const;
    // A value of another object raises EFatalError.
    int FindPropNr(const TAppProp* value) const;
    TPropRef FindPropRef(const TAppProp* value) const;
    int CompareProps(TAppObj& other, const TAppPropRefList& paths, std::uint8_t options);
    int GetPKPropNr() const;
    int GetAllPropRefCount() const;

private:
    TWeakHandle m_descHandle;
    TAppObjDesc* m_desc = nullptr;
};

// Runs a new descriptor's checked initialisation; a failure frees it and travels on.
template <typename Desc, typename Init>
Desc* InitDescriptor(Desc* desc, Init init)
{
    try {
        init(*desc);
    } catch (...) {
        delete desc;
        throw;
    }
    return desc;
}

// Declares a property of class `Prop` on the prototype being described: the field must
// be empty; a placeholder value goes into it, `makeDesc` builds the descriptor (which
// stores itself into the value) and it is added to the prototype's description. Errors
// are noted "<Prop>.Describe: <object class>.<name>".
template <typename Prop, typename Obj, typename MakeDesc>
auto DescribeProp(TAppObj* prototype, Prop* Obj::*member, const std::string& name, const char* separator,
                  MakeDesc makeDesc)
{
    const std::string where = std::string(prototype->ClassName()) + "." + name;
    try {
        Obj& object = *static_cast<Obj*>(prototype);
        Assert(object.*member == nullptr,
               std::string(Prop::StaticClass().Name()) + ".Describe: " + separator + where + " is already allocated");
        object.*member = new Prop();
        auto* desc = makeDesc(std::make_shared<TPropFieldOf<Obj, Prop>>(member));
        desc->AddToObjDesc(*prototype->GetObjDesc());
        return desc;
    } catch (...) {
        if (AnnotateException(Prop::StaticClass().Name(), ".Describe: ", where))
            throw;
        throw;
    }
}

enum : std::uint8_t { AF_CREATE_TABLE = 1, AF_CREATE_VIEW = 2 };
enum : std::uint8_t { SO_NO_INDEX = 0x10 };

class TAppSortOrder : public TQuorObject {
public:
    // 0x4 is added to the flags unless 0x2 is given.
    TAppSortOrder(TAppObjDesc* desc, const std::string& name, std::uint8_t flags);
    const char* ClassName() const override { return "TAppSortOrder"; }
    const std::string& Name() const { return m_name; }
    std::uint8_t Flags() const { return m_flags; }
    TAppObjDesc* ObjDesc() const { return m_desc; }
    TAppPropRefList& DisplayList() { return m_display; }
    TAppPropRefList& SelectList() { return m_select; }
    TAppOrderPropRefList& SortList() { return m_sort; }

private:
    TAppObjDesc* m_desc;
    std::uint8_t m_flags;
    std::string m_name;
    TAppPropRefList m_display, m_select;
    TAppOrderPropRefList m_sort;
};

class TAppObjDesc : public TQuorObject {
    DSK_CLASS(TAppObjDesc)
    // Files itself in the model. Flags need a table name and are none, AF_CREATE_TABLE or
    // AF_CREATE_VIEW.
    TAppObjDesc(const TClassRec& objectClass, std::uint8_t flags, bool option, const std::string& tableName,
                TAppModel* model, const std::string& pluralCaption, const std::string& singularCaption);
    ~TAppObjDesc() override;

    // Class-level functions a description class sets on its record (`DSK_CLASS_METHOD`):
    // "Describe" creates and fills the description for a model; "DefineSortOrders"
    // defines the sort orders of a description.
    using DescribeFn = TAppObjDesc* (*)(TAppModel*);
    using DefineSortOrdersFn = void (*)(TAppObjDesc*);

    virtual void DoGetSubClassAppObjDescs();
    virtual TPropRef GetDescribingPropRef() const;
    virtual bool GetOption() const { return m_option; }
    virtual std::string GetPluralCaption() const { return m_plural; }
    virtual std::string GetSingularCaption() const { return m_singular; }

    void AddPropDesc(TAppPropDesc* desc);
    int GetPropCount() const { return m_locs.Count(); }
    const TAppPropLoc& GetPropLoc(int index) const { return m_locs.At(index); }
    TAppPropDesc* GetPropDescByLocIndex(int index) const { return GetPropLoc(index).desc; }
    TAppPropDesc* GetPropDescByPropRef(const TPropRef& path) const;
    const TAppPropLoc& GetPropLocPtrByPropRef(const TPropRef& path) const;
    bool PathCrossesForeignKey(const TPropRef& path) const;
    bool IsNestedPropRef(const TPropRef& path) const;
    int GetPKPropNr();
    TPropRef GetPKPropRef();
    const TAppPropNrList& GetOwnPropNrs();
    const TAppPropRefList& GetAllPropRefs();
    bool FirstPropRef(TPropRef& path);
    bool NextPropRef(TPropRef& path);
    std::string GetPropRefSQLFieldName(const TPropRef& path) const;
    TAppObj* CreateAppObj() const;
    void CreateProps(TAppObj& object);
    void FreeProps(TAppObj& object);
    TAppSortOrder* DefineSortOrder(const std::string& name, std::uint8_t flags, const std::vector<TAppProp*>& sort,
                                   const std::vector<TAppProp*>& select, const std::vector<TAppProp*>& display);
    void AddSortOrder(TAppSortOrder* sortOrder);
    TAppSortOrder* GetDefaultSortOrder() const;
    int GetSortOrderCount() const { return m_sortOrders->GetCount(); }

    const TClassRec& ObjectClass() const { return m_objectClass; }
    TAppModel* Model() const { return m_model; }
    bool CreationAllowed() const { return m_creationAllowed; }
    void SetCreationAllowed(bool allowed) { m_creationAllowed = allowed; }
    const std::string& TableName() const { return m_tableName; }
    std::uint8_t CreationFlags() const { return m_flags; }
    int GetPropDescCount() const { return m_propDescs->GetCount(); }
    // Appends the properties of contained objects to the location table (done by the
    // model once its batch is described).
    void BuildLocations();

private:
    void CheckPath(const TPropRef& path, const char* method) const;
    void ExpandObject(TAppObj& object, TAppObjTypeStack& stack, int base, bool shared);
    int AppendNested(TAppObj& contained, const TAppObjTypeStack& stack, const TPropField* containerField,
                     int containerLoc, bool shared);

    bool m_creationAllowed = false;
    TAppModel* m_model = nullptr;
    std::unique_ptr<TAppPropRefList> m_allPropRefs;
    std::unique_ptr<TAppPropNrList> m_ownPropNrs;
    std::string m_plural, m_singular;
    int m_pkPropNr = -1;
    std::unique_ptr<TUniqueStringList> m_propDescs;
    TAppPropLocArray m_locs;
    const TClassRec& m_objectClass;
    std::unique_ptr<TUniqueStringList> m_sortOrders;
    std::string m_tableName;
    bool m_option = false;
    std::uint8_t m_flags = 0;
};

// The classes being expanded into a location table, with the field and location number of
// the container each was reached through; at most 14 entries.
class TAppObjTypeStack : public TQuorObject {
public:
    const char* ClassName() const override { return "TAppObjTypeStack"; }
    void Push(const TClassRec* cls, const TPropField* field, int joinPropNr);
    const TClassRec* Pop();
    bool Contains(const TClassRec* cls) const { return CountOf(cls) > 0; }
    int CountOf(const TClassRec* cls) const;
    const TPropField* GetOffset(int index) const;
    int GetJoinPropNr(int index) const;
    int Count() const { return m_count; }

private:
    struct Entry {
        const TClassRec* cls;
        const TPropField* field;
        std::int16_t join;
    };
    Entry m_entries[14] = {};
    int m_count = 0;
};

class TAppModel : public TQuorObject {
public:
    // Adds itself to GLOBAL_APP.
    explicit TAppModel(const std::string& name);
    ~TAppModel() override;
    const char* ClassName() const override { return "TAppModel"; }
    // Leaves GLOBAL_APP (unless that is being freed).
    void BeforeDestroy() override;

    const std::string& Name() const { return m_name; }
    void AddObjDescTypes(const std::vector<const TClassRec*>& classes);
    // Once per model: describes each class, allows creation, defines the sort orders.
    void AddObjDescTypesFromList(const std::vector<const TClassRec*>& classes);
    void AddObjDesc(TAppObjDesc* desc);
    TAppObjDesc* GetObjDescByType(const TClassRec& objectClass) const;
    int GetObjDescCount() const { return m_objDescs->GetCount(); }
    TAppObjDesc* GetObjDescByNum(int index) const;
    int InUse() const { return m_inUse; }

private:
    friend class TAppObjDesc;
    void CheckContainment(const TAppObjDesc* desc) const;
    std::unique_ptr<TUniqueStringList> m_objDescs;
    std::string m_name;
    int m_inUse = 0;
    // The description class whose Describe runs (its name goes into error texts).
    const TClassRec* m_describing = nullptr;
};

class TApp : public TQuorObject {
public:
    TApp();
    ~TApp() override;
    const char* ClassName() const override { return "TApp"; }
    void BeforeDestroy() override;
    void AddModel(TAppModel* model);
    void RemoveModel(TAppModel* model);
    int GetModelCount() const { return m_models->GetCount(); }
    TAppModel* GetModelByNum(int index) const;
    TAppObjDesc* FindObjDesc(const TClassRec& objectClass) const;
    bool Destroying() const { return m_destroying; }

    // Drops the model from the list without raising (a model freed without its release
    // step).
    void ForgetModel(const TAppModel* model) noexcept;

private:
    std::unique_ptr<TUniqueStringList> m_models;
    bool m_destroying = false;
};

// The one registry of models, made on first use and freed by the finalization registry
// (its free procedure "GlobalAppDestroy" is registered by StartDesktopFramework).
TApp& GLOBAL_APP();
TApp* GlobalAppIfAny();
void StartDesktopFramework();

} // namespace dsk
