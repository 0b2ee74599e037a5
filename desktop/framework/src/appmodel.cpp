// Models of application-object descriptions and the application that holds them
// (GLOBAL_APP, freed by the finalization registry).
#include "desktop/appobj.hpp"
#include "desktop/finalize.hpp"
#include "desktop/format.hpp"
#include "desktop/quorstack.hpp"

namespace dsk {
namespace {

// Null until GLOBAL_APP is first called, and null again from the moment destruction starts.
TApp* g_app = nullptr;

void GlobalAppDestroy()
{
    TApp* app = g_app;
    // Cleared before the application is freed, so destructors that ask GlobalAppIfAny get null and
    // leave the dying application alone. Such code must not call GLOBAL_APP, which would create a
    // new application.
    g_app = nullptr;
    try {
        TObject::Free(app);
    } catch (...) {
        // The exception travels on only when AnnotateException returns true; otherwise it ends
        // here.
        if (AnnotateException("", "GlobalAppDestroy", "Freeing GLOBAL_APP went wrong"))
            throw;
    }
}

} // namespace

// ---- TAppModel

TAppModel::TAppModel(const std::string& name)
    : m_objDescs(CreateUniqueStringList(uslSorted | uslOwnsObjects)), m_name(name)
{
    // Creates the application if there is none yet. AddModel reads Name(), so m_name has to be set
    // in the initialiser list, before this call.
    GLOBAL_APP().AddModel(this);
}

TAppModel::~TAppModel()
{
    // May run after BeforeDestroy has already taken the model out; ForgetModel then finds nothing
    // and returns quietly.
    if (TApp* app = GlobalAppIfAny())
        app->ForgetModel(this);
}

void TAppModel::BeforeDestroy()
{
    TApp* app = GlobalAppIfAny();
    // While the application is being destroyed, its model list is itself passing BeforeDestroy on,
    // so entries must not be removed from under it.
    if (app && !app->Destroying())
        app->ForgetModel(this);
}

void TAppModel::AddObjDescTypes(const std::vector<const TClassRec*>& classes)
{
    AddObjDescTypesFromList(classes);
}

// Works in passes, each finished for all descriptors before the next begins: describe, check
// containment, allow creation, build locations, define sort orders. If a pass throws, m_inUse is
// not raised, but descriptors already added stay in the model.
void TAppModel::AddObjDescTypesFromList(const std::vector<const TClassRec*>& classes)
{
    // A completed call raises m_inUse at the end, so the set of descriptions is closed to further
    // calls while that count stands.
    Assert(m_inUse == 0, std::string(ClassName()) + ".AddObjDescTypesFromList: " + "changes not allowed");
    for (const TClassRec* cls : classes) {
        auto describe = cls->Method<TAppObjDesc::DescribeFn>("Describe");
        Assert(describe != nullptr, std::string(cls->Name()) + ".Describe: abstract");
        // Lets AddObjDesc name the class being described in its error text. Reset on both the
        // normal and the failing path, so no later message names the wrong class.
        m_describing = cls;
        try {
            describe(this);
        } catch (...) {
            m_describing = nullptr;
            throw;
        }
        m_describing = nullptr;
    }
    // Needs all classes described first, since a class may contain one that comes later in the
    // list, and must precede creation, which would never end for a class holding itself.
    for (int i = 0; i < GetObjDescCount(); ++i)
        CheckContainment(GetObjDescByNum(i));
    for (int i = 0; i < GetObjDescCount(); ++i)
        GetObjDescByNum(i)->SetCreationAllowed(true);
    for (int i = 0; i < GetObjDescCount(); ++i)
        GetObjDescByNum(i)->BuildLocations();
    for (int i = 0; i < GetObjDescCount(); ++i) {
        TAppObjDesc* desc = GetObjDescByNum(i);
        // Looked up on the descriptor's own class, not on the class of the objects it describes.
        auto define = desc->ClassType().Method<TAppObjDesc::DefineSortOrdersFn>("DefineSortOrders");
        Assert(define != nullptr, std::string(desc->ClassName()) + ".DefineSortOrders: abstract");
        define(desc);
    }
    ++m_inUse;
}

void TAppModel::CheckContainment(const TAppObjDesc* desc) const
{
    // Containers are made with their holder, so a class that holds itself would make
    // objects without end; and a location can lie at most as deep as a path reaches.
    std::vector<const TClassRec*> chain{&desc->ObjectClass()};
    // A std::function, because the lambda calls itself. chain holds only the path from the
    // starting class down to the current one, so a class may appear in two branches: A holding B
    // and C, which both hold D, passes, while A holding B holding A is refused.
    std::function<void(const TAppObjDesc*)> walk = [&](const TAppObjDesc* d) {
        // Stops at the first location that is not of depth 1, so it counts on the direct
        // properties coming first.
        for (int i = 0; i < d->GetPropCount() && d->GetPropLoc(i).depth == 1; ++i) {
            const TAppPropDesc* p = d->GetPropDescByLocIndex(i);
            // Foreign keys are not followed, so two classes may refer to each other through keys
            // without counting as a cycle.
            if (!p->ContainedClass() || p->IsForeignKey())
                continue;
            const TClassRec* cls = p->ContainedClass();
            for (const TClassRec* c : chain)
                Assert(c != cls, std::string(ClassName()) + ".AddObjDescTypesFromList: " + cls->Name() +
                                     " holds itself through its containers");
            // With kPropRefMaxDepth at 9, a chain of 8 classes may take one more and a chain of 9
            // may not. Nine classes mean 8 container steps, which leaves the ninth number of a
            // path for a property of the innermost object.
            Assert(chain.size() + 1 <= static_cast<std::size_t>(kPropRefMaxDepth),
                   std::string(ClassName()) + ".AddObjDescTypesFromList: " + desc->ObjectClass().Name() +
                       " nests containers deeper than a property path reaches");
            // Searches all models, so a contained class may be described in another one, provided
            // that happened earlier.
            const TAppObjDesc* inner = GLOBAL_APP().FindObjDesc(*cls);
            Assert(inner != nullptr,
                   std::string(ClassName()) + ".AddObjDescTypesFromList: " + cls->Name() + " is not described");
            chain.push_back(cls);
            walk(inner);
            chain.pop_back();
        }
    };
    walk(desc);
}

void TAppModel::AddObjDesc(TAppObjDesc* desc)
{
    const std::string name = desc->ObjectClass().Name();
    // Described already, here or in another model (a description found for a base class
    // does not count).
    bool described = false;
    if (TApp* app = GlobalAppIfAny())
        for (int i = 0; i < app->GetModelCount() && !described; ++i) {
            int index = -1;
            described = app->GetModelByNum(i)->m_objDescs->Find(name, index);
        }
    int index = -1;
    // The own list is searched separately, which covers a model that the application does not
    // list.
    described = described || m_objDescs->Find(name, index);
    const std::string descClass = m_describing ? m_describing->Name() : desc->ClassName();
    Assert(!described, std::string(ClassName()) + ".AddObjDesc: " + descClass + " already exists in another model.");
    try {
        // The list was created with uslOwnsObjects, so once added the descriptor belongs to this
        // model.
        m_objDescs->AddObject(name, desc);
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddObjDesc: ", ""))
            throw;
    }
}

// Tries the exact class, then only its topmost ancestor below TAppObj. With C derived from B, B
// from A and A from TAppObj, a search for C tries C and A but not B.
TAppObjDesc* TAppModel::GetObjDescByType(const TClassRec& objectClass) const
{
    Assert(m_objDescs != nullptr, std::string(ClassName()) + ".GetObjDescByType: " + "FObjDescs is nil");
    int index = -1;
    if (m_objDescs->Find(objectClass.Name(), index))
        return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
    const TClassRec* c = &objectClass;
    while (c->Parent() && c->Parent() != &TAppObj::StaticClass())
        c = c->Parent();
    // The Parent test rejects classes outside the TAppObj family, for which the climb ended at a
    // root without a parent.
    if (c != &objectClass && c->Parent() && m_objDescs->Find(c->Name(), index))
        return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
    return nullptr;
}

TAppObjDesc* TAppModel::GetObjDescByNum(int index) const
{
    return static_cast<TAppObjDesc*>(m_objDescs->GetObject(index));
}

// ---- TApp

TApp::TApp() : m_models(CreateUniqueStringList(uslSorted | uslOwnsObjects))
{
}

TApp::~TApp() = default;

void TApp::BeforeDestroy()
{
    // Set before the list is told, because the models' own BeforeDestroy tests this flag.
    m_destroying = true;
    m_models->BeforeDestroy();
}

void TApp::AddModel(TAppModel* model)
{
    std::string name;
    try {
        Assert(model != nullptr, std::string(ClassName()) + ".AddModel: model not assigned");
        name = model->Name();
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddModel: ", "invalid pointer"))
            throw;
    }
    // Separate from the check above so that the name is known and can appear in this message.
    try {
        m_models->AddObject(name, model);
    } catch (...) {
        if (AnnotateException(ClassName(), ".AddModel: ", "cannot add " + name))
            throw;
    }
}

void TApp::RemoveModel(TAppModel* model)
{
    int index = -1;
    // The name only locates the entry; the pointer must match too, so another model of the same
    // name is not removed by mistake.
    if (!model || !m_models->Find(model->Name(), index) || m_models->GetObject(index) != model)
        throw EQuorvani(ClassName(), ".RemoveModel: ", "Not found",
                        Format("Model '%s' niet gevonden", {model ? model->Name() : std::string()}));
    m_models->Delete(index);
}

// Searches by pointer and ignores a model that is not listed, unlike RemoveModel, which throws.
// That suits its use in a destructor.
void TApp::ForgetModel(const TAppModel* model) noexcept
{
    for (int i = 0; i < m_models->GetCount(); ++i) {
        if (m_models->GetObject(i) == model) {
            m_models->Delete(i);
            return;
        }
    }
}

TAppModel* TApp::GetModelByNum(int index) const
{
    Assert(index >= 0 && index < GetModelCount(), std::string(ClassName()) + ".GetModelByNum: " + "Invalid index");
    return static_cast<TAppModel*>(m_models->GetObject(index));
}

// Models are asked in list order and the first answer wins, even if it is that model's description
// of a base class.
TAppObjDesc* TApp::FindObjDesc(const TClassRec& objectClass) const
{
    for (int i = 0; i < GetModelCount(); ++i)
        if (TAppObjDesc* d = GetModelByNum(i)->GetObjDescByType(objectClass))
            return d;
    return nullptr;
}

TApp& GLOBAL_APP()
{
    if (!g_app) {
        g_app = new TApp();
        // Registered together with creation, so an application made anew after a finalization is
        // freed as well.
        TFinalizationList::Instance().AddFinalizeProcedure(GlobalAppDestroy);
    }
    return *g_app;
}

// Never creates the application, which makes it the one to use during shutdown.
TApp* GlobalAppIfAny()
{
    return g_app;
}

void StartDesktopFramework()
{
    StartDesktopBase();
    TFinalizationList& registry = TFinalizationList::Instance();
    // GLOBAL_APP may have registered the procedure already, or this function may run twice; the
    // test avoids a second entry.
    if (!registry.IsRegistered(GlobalAppDestroy))
        registry.RegisterFinalizeProcedure(GlobalAppDestroy);
}

} // namespace dsk
