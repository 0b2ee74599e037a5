#pragma once
// The object-aware controls: edit, memo, time editor, check box, label and combo box, each
// a control of the widget layer bound to one property value through its own
// `TOACInterface` (desktop/oacinterface.hpp). The control's change, enter and exit
// notifications go to the interface object; the object-aware settings and events are
// reached through `IOAControl`.
#include <string>

#include "desktop/oacinterface.hpp"
#include "desktop/quormemo.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/timespin.hpp"

namespace dsk {

// What a check box shows as its caption.
enum TCheckBoxDisplayKind { CK_NONE, CK_LABELDESCRIPTION, CK_SHORTDESCRIPTION, CK_LONGDESCRIPTION };
// What leaving a grayed check box writes.
enum TGrayedBehavior { GB_UNINITIALIZE, GB_NULL };
// What a label shows.
enum TLabelDisplayKind { LK_VALUE, LK_LABELDESCRIPTION, LK_SHORTDESCRIPTION, LK_LONGDESCRIPTION };

class TOAEdit : public TEdit, public IOAControl, public IInlineOAControl {
public:
    explicit TOAEdit(TComponent* owner);
    ~TOAEdit() override;
    const char* ClassName() const override { return "TOAEdit"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    // Binds; MaxLength follows a string property's maximum (0 for any other property).
    void SetAppProp(TAppProp* prop) override;

    TWinControl* GetInlineControl(int, int) override { return this; }
    TWinControl* GetInlineEditor(int, int) override { return this; }
    bool HandleKeyMessage(TInlineKeyMessage& message) override;
    bool HandleDlgCode(TInlineKeyMessage& message) override;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void KeyDown(int& key, unsigned shift) override;
    void KeyPress(char& key) override;

private:
    TOACInterface* m_iface;
    TInlineOAC* m_inline;
};

class TOAMemo : public TQuorCustomMemo, public IOAControl {
public:
    explicit TOAMemo(TComponent* owner);
    ~TOAMemo() override;
    const char* ClassName() const override { return "TOAMemo"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    // Nil, a string property (or a subclass) or a memo property.
    void SetAppProp(TAppProp* prop) override;

private:
    TOACInterface* m_iface;
};

class TOATimeSpinEdit : public TTimeSpinEdit, public IOAControl {
public:
    explicit TOATimeSpinEdit(TComponent* owner);
    ~TOATimeSpinEdit() override;
    const char* ClassName() const override { return "TOATimeSpinEdit"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    // Nil or a string property (or a subclass).
    void SetAppProp(TAppProp* prop) override;
    TAppProp* AppProp() const { return GetAppProp(); }
    TOACInterface* OACInterface() const { return m_iface; }

private:
    TOACInterface* m_iface;
};

class TOACheckBox : public TCheckBox, public IOAControl, public IInlineOAControl {
public:
    explicit TOACheckBox(TComponent* owner);
    ~TOACheckBox() override;
    const char* ClassName() const override { return "TOACheckBox"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    // Nil or a boolean property; the caption follows DisplayKind.
    void SetAppProp(TAppProp* prop) override;
    TCheckBoxDisplayKind DisplayKind() const { return m_displayKind; }
    // Only stored: the caption follows at the next SetAppProp.
    void SetDisplayKind(TCheckBoxDisplayKind kind) { m_displayKind = kind; }
    TGrayedBehavior GrayedBehavior = GB_NULL;

    TWinControl* GetInlineControl(int, int) override { return this; }
    TWinControl* GetInlineEditor(int, int) override { return this; }
    bool HandleKeyMessage(TInlineKeyMessage& message) override;
    bool HandleDlgCode(TInlineKeyMessage& message) override;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void KeyDown(int& key, unsigned shift) override;
    void KeyPress(char& key) override;

private:
    TOACInterface* m_iface;
    TInlineOAC* m_inline;
    TCheckBoxDisplayKind m_displayKind = CK_LABELDESCRIPTION;
};

class TOALabel : public TLabel, public IOAControl {
public:
    explicit TOALabel(TComponent* owner);
    ~TOALabel() override;
    const char* ClassName() const override { return "TOALabel"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    void SetAppProp(TAppProp* prop) override;
    TLabelDisplayKind DisplayKind() const { return m_displayKind; }
    // A different kind is shown at once.
    void SetDisplayKind(TLabelDisplayKind kind);

private:
    TOACInterface* m_iface;
    TLabelDisplayKind m_displayKind = LK_LABELDESCRIPTION;
};

// Bound to a lookup property it lists the suggestions; bound to an indexed lookup it is a
// fixed drop-down list whose position is the stored index; with a free edit field it
// completes the typed text from its items (case-sensitive prefix).
class TOAComboBox : public TComboBox, public IOAControl, public IInlineOAControl {
public:
    explicit TOAComboBox(TComponent* owner);
    ~TOAComboBox() override;
    const char* ClassName() const override { return "TOAComboBox"; }
    void BeforeDestroy() override;
    TOACInterface* GetOACInterface() const override { return m_iface; }
    void SetAppProp(TAppProp* prop) override;
    // The routed change notification, then the completion.
    void Change() override;

    TWinControl* GetInlineControl(int, int) override { return this; }
    TWinControl* GetInlineEditor(int, int) override { return this; }
    bool HandleKeyMessage(TInlineKeyMessage& message) override;
    bool HandleDlgCode(TInlineKeyMessage& message) override;
    bool WantsKey(int key, unsigned shift) const override;

protected:
    void KeyDown(int& key, unsigned shift) override;
    void KeyPress(char& key) override;

private:
    bool m_deleteFlag = false;
    bool m_completing = false;
    TOACInterface* m_iface;
    TInlineOAC* m_inline;
};

} // namespace dsk
