#pragma once
// Property storage interceptors: for some classes a property storage keeps
// the properties of a substitute object built around the component instead
// of the component's own. The registry maps a target class to the class of
// its interceptor; the form interceptor keeps a form's placement, rescaled
// to the screen's pixels per inch when it is read back. The registry-key
// names are known as integer constants so that a stored key may be named.

#include "platform/core/Classes.h"

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class TCustomForm;
class TWinControl;

// The base interceptor: it stands for its target while the storage reads or
// writes. Properties are read and written by name as texts; an unknown name
// reads empty and ignores a write.
class TStoragePropertyInterceptor : public TPersistent {
public:
    explicit TStoragePropertyInterceptor(TObject* ATarget) : FTarget(ATarget) {}
    TObject* Target() const { return FTarget; }
    virtual bool NeedIntercept() { return true; }
    // Called after the storage was read into the interceptor.
    virtual void Readed() {}
    virtual std::vector<String> PropertyNames() const { return {}; }
    virtual String GetPropertyValue(const String& Name) const { return String(); }
    virtual void SetPropertyValue(const String& Name, const String& Value) {}

protected:
    TObject* FTarget;
};

using TInterceptorFactoryLx = std::function<TStoragePropertyInterceptor*(TObject* Target)>;
using TInterceptorTargetTestLx = std::function<bool(TObject* Object)>;

// The registry: a target class (with the test whether an object is of it)
// and its interceptor class (with the factory that makes one). A second
// registration for a target class replaces the first.
void RegisterPropertyInterceptor(std::type_index TargetClass, TInterceptorTargetTestLx IsTarget,
                                 std::type_index InterceptorClass, TInterceptorFactoryLx Factory);
void UnregisterPropertyInterceptor(std::type_index TargetClass, std::type_index InterceptorClass);
// The interceptor class registered for an object's class, checked from the
// latest registration back; nullptr when none.
std::unique_ptr<TStoragePropertyInterceptor> CreatePropertyInterceptor(TObject* Target);
// The interceptor class registered for a target class.
bool FindPropertyInterceptor(std::type_index TargetClass, std::type_index& InterceptorClass);

template <typename TTarget, typename TInterceptor>
void RegisterPropertyInterceptor() {
    RegisterPropertyInterceptor(
        std::type_index(typeid(TTarget)), [](TObject* o) { return dynamic_cast<TTarget*>(o) != nullptr; },
        std::type_index(typeid(TInterceptor)), [](TObject* t) { return new TInterceptor(t); });
}
template <typename TTarget, typename TInterceptor>
void UnregisterPropertyInterceptor() {
    UnregisterPropertyInterceptor(std::type_index(typeid(TTarget)), std::type_index(typeid(TInterceptor)));
}

// A form's placement: Left, Top, Width, Height, PixelsPerInch, WindowState
// and ActiveControl (by name).
class TFormStoragePropertyInterceptor : public TStoragePropertyInterceptor {
public:
    explicit TFormStoragePropertyInterceptor(TObject* ATarget);
    void Readed() override;
    std::vector<String> PropertyNames() const override;
    String GetPropertyValue(const String& Name) const override;
    void SetPropertyValue(const String& Name, const String& Value) override;

    int Left() const;
    void SetLeft(int v) { FLeft = v; FPosPresent = true; }
    int Top() const;
    void SetTop(int v) { FTop = v; FPosPresent = true; }
    int Width() const;
    void SetWidth(int v) { FWidth = v; }
    int Height() const;
    void SetHeight(int v) { FHeight = v; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v; }
    int WindowState() const { return FWindowState; }
    void SetWindowState(int v) { FWindowState = v; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* v) { FActiveControl = v; }
    // Does nothing: the placement is read when it is asked for.
    void GetNotmalFormPlacement() {}

private:
    TCustomForm* Form() const;
    TWinControl* FActiveControl = nullptr;
    int FHeight = 0, FLeft = 0, FPixelsPerInch = 96;
    bool FPosPresent = false;
    int FTop = 0, FWidth = 0;
    int FWindowState = 0;
};

// The screen's pixels per inch the form interceptor scales to (the tests
// may set another).
int StorageScreenPixelsPerInch();
void SetStorageScreenPixelsPerInch(int Value);

// The registry-key constants of the type HKEY.
bool IdentToHKEY(const String& Ident, std::int64_t& Value);
bool HKEYToIdent(std::int64_t Value, String& Ident);

// Registers the form interceptor and the key names; every further call does
// nothing.
void InitPropStorageLx();
