#pragma once
// The tests' model (the service fixture's user plus a class with the property kinds the
// controls know) on an offscreen application with a transcript of boxes, and a form with
// a plain edit to move the focus to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/oacontrols.hpp"
#include "desktop/stdctrls.hpp"
#include "fixture.hpp"
#include "plat/clock.hpp"

namespace oac_test {

using namespace dsk;

// Name at most 30, Birth a date, Kept never written by controls (0x2000), EmptyNull
// (0x80), Plain, City a lookup with the default "Utrecht", Color an indexed lookup 0 to 2
// with the default 1, Size one without default, Note a memo, Flag a boolean.
class TBinding : public TAppObj {
    DSK_CLASS(TBinding)
    TStringProp* Name = nullptr;
    TDateProp* Birth = nullptr;
    TStringProp* Kept = nullptr;
    TStringProp* EmptyNull = nullptr;
    TStringProp* Plain = nullptr;
    TLookupProp* City = nullptr;
    TIndexedLookupProp* Color = nullptr;
    TIndexedLookupProp* Size = nullptr;
    TMemoProp* Note = nullptr;
    TBooleanProp* Flag = nullptr;
};

class TBindingDesc : public TAppObjDesc {
    DSK_CLASS(TBindingDesc)
    explicit TBindingDesc(TAppModel* model);
};

// Records the object-aware events as lines.
class Recorder : public TObject {
public:
    std::vector<std::string> lines;
    bool handle = false; // OnError sets aHandled
    std::string prop;    // the text OnChange finds in the property
    void Notify(TObject*, TAppProp* p);
    void Copy(TObject*, TAppProp*, bool toProp) { lines.push_back(toProp ? "copy to prop" : "copy to control"); }
    void Error(Exception& e, TObject*, TAppProp*, TOACContext context, bool& handled)
    {
        lines.push_back("error " + std::to_string(context) + " " + e.Message());
        handled = handle;
    }
    void Throw(TObject*, TAppProp*) { throw Exception("before exit failed"); }
};

class Oac : public fixture::ServiceModel {
protected:
    void SetUp() override;
    void TearDown() override;
    template <typename T>
    T* Place(T* c, int x, int y, int w, int h, const std::string& name)
    {
        c->SetName(name);
        c->SetParent(form);
        c->SetBounds(x, y, w, h);
        return c;
    }
    std::vector<std::string> Boxes() const;
    // Focus on the control, then on the plain edit (an exit).
    void Leave(TWinControl* c);

    plat::ManualClock clock;
    std::vector<std::string> transcript;
    TForm* form = nullptr;
    TEdit* other = nullptr;
    TAppModel* bindings = nullptr;
};

} // namespace oac_test
