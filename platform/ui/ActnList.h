#pragma once
// Actions: a command object with its own caption, enabled state, hint,
// shortcut and visibility, which clients follow through an action link.
// Only what clients of actions need: executing, updating, and being told of
// every change of the action's properties.

#include "platform/core/Classes.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <vector>

class TActionLink;

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBasicAction() override;

    // Runs OnExecute; without one the focused control is offered the action
    // (ExecuteAction, which may hand it on, e.g. to its data link). True when
    // someone ran it.
    virtual bool Execute() {
        if (!OnExecute) return DispatchActionToFocusedControl(this, true);
        OnExecute(this);
        return true;
    }
    // Runs OnUpdate; without one the focused control is offered the update.
    virtual bool Update() {
        if (!OnUpdate) return DispatchActionToFocusedControl(this, false);
        OnUpdate(this);
        return true;
    }
    // Actions that work on a target (a control, a data source) say which
    // targets they take and run or update themselves for one.
    virtual bool HandlesTarget(TObject* Target) { return false; }
    virtual void ExecuteTarget(TObject* Target) {}
    virtual void UpdateTarget(TObject* Target) {}
    // Offers the action to the focused control (TControl::ExecuteAction or
    // UpdateAction); false when there is none or it did not take it.
    static bool DispatchActionToFocusedControl(TBasicAction* Action, bool Execute);
    // The component that asked for the last execution (its target).
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* v) { FActionComponent = v; }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;

protected:
    friend class TActionLink;
    // Tells every link that the action changed.
    void Change();
    std::vector<TActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

class TCustomAction : public TBasicAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    const String& Hint() const { return FHint; }
    void SetHint(const String& v);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);

private:
    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    String FHint;
    TShortCut FShortCut = 0;
    bool FVisible = true;
};

using TAction = TCustomAction;

// An edit command of a menu or tool bar (cut, copy, paste, delete, select
// all) without a handler of its own: the focused control runs it.
class TEditAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
};

// The client's side of an action. A client class derives its own link and
// passes each linked property through the Set… calls.
class TActionLink : public TObject {
public:
    TActionLink() = default;
    ~TActionLink() override { SetAction(nullptr); }

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value) {
        if (Value == FAction) return;
        if (FAction) {
            auto& c = FAction->FClients;
            c.erase(std::remove(c.begin(), c.end(), this), c.end());
        }
        FAction = Value;
        if (FAction) FAction->FClients.push_back(this);
    }
    // Executes the action for Target.
    virtual bool Execute(TComponent* Target = nullptr) {
        if (!FAction) return false;
        FAction->SetActionComponent(Target);
        const bool done = FAction->Execute();
        FAction->SetActionComponent(nullptr);
        return done;
    }
    virtual bool Update() { return FAction && FAction->Update(); }

    // A property is linked when the action has it.
    virtual bool IsCaptionLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
    virtual bool IsCheckedLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
    virtual bool IsEnabledLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
    virtual bool IsHintLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
    virtual bool IsShortCutLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
    virtual bool IsVisibleLinked() const { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }

    // The action's property changed to Value.
    virtual void SetCaption(const String& Value) {}
    virtual void SetChecked(bool Value) {}
    virtual void SetEnabled(bool Value) {}
    virtual void SetHint(const String& Value) {}
    virtual void SetShortCut(TShortCut Value) {}
    virtual void SetVisible(bool Value) {}

    // Called after any change of the action.
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    friend class TCustomAction;
    TBasicAction* FAction = nullptr;
};

inline TBasicAction::~TBasicAction() {
    // The clients lose their action; they are not freed.
    for (TActionLink* link : std::vector<TActionLink*>(FClients)) link->FAction = nullptr;
    FClients.clear();
}

inline void TBasicAction::Change() {
    for (TActionLink* link : std::vector<TActionLink*>(FClients))
        if (link->OnChange) link->OnChange(this);
}

// Each setter tells the links the new value, then that the action changed.
#define COMPARISON_ACTION_SETTER(Name, Type, Field)                               \
    inline void TCustomAction::Set##Name(Type v) {                               \
        if (Field == v) return;                                                  \
        for (TActionLink* link : std::vector<TActionLink*>(FClients)) link->Set##Name(v); \
        Field = v;                                                               \
        Change();                                                                \
    }
COMPARISON_ACTION_SETTER(Caption, const String&, FCaption)
COMPARISON_ACTION_SETTER(Checked, bool, FChecked)
COMPARISON_ACTION_SETTER(Enabled, bool, FEnabled)
COMPARISON_ACTION_SETTER(Hint, const String&, FHint)
COMPARISON_ACTION_SETTER(ShortCut, TShortCut, FShortCut)
COMPARISON_ACTION_SETTER(Visible, bool, FVisible)
#undef COMPARISON_ACTION_SETTER
