// The interceptor registry, the form interceptor and the key-name table.

#include "controls/PropStorageLx.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Forms.h"

#include <algorithm>

namespace {

// One registration. Target is the exact key for lookup and removal, while IsTarget decides at run
// time whether an object qualifies, which lets a single entry serve descendants too.
struct TInterceptorEntry {
    std::type_index Target;
    TInterceptorTargetTestLx IsTarget;
    std::type_index Interceptor;
    TInterceptorFactoryLx Factory;
};

// The list is built on the first call, so a registration made during static initialisation finds
// it ready.
std::vector<TInterceptorEntry>& Registry() {
    static std::vector<TInterceptorEntry> list;
    return list;
}

int ScreenPpi = 96;

struct TKeyName {
    const char* Name;
    // 64 bits wide so the constants stay positive: 0x80000001 is 2147483649 here, and a
    // sign-extended 32-bit value (-2147483647) matches no entry.
    std::int64_t Value;
};
const TKeyName KeyNames[] = {
    {"HKEY_CLASSES_ROOT", 0x80000000LL},     {"HKEY_CURRENT_USER", 0x80000001LL},
    {"HKEY_LOCAL_MACHINE", 0x80000002LL},    {"HKEY_USERS", 0x80000003LL},
    {"HKEY_PERFORMANCE_DATA", 0x80000004LL}, {"HKEY_CURRENT_CONFIG", 0x80000005LL},
    {"HKEY_DYN_DATA", 0x80000006LL},
};

}  // namespace

void RegisterPropertyInterceptor(std::type_index TargetClass, TInterceptorTargetTestLx IsTarget,
                                 std::type_index InterceptorClass, TInterceptorFactoryLx Factory) {
    auto& r = Registry();
    // The old entry is erased rather than overwritten, so registering a class again also moves it
    // to the end, where CreatePropertyInterceptor looks first.
    r.erase(std::remove_if(r.begin(), r.end(), [&](const TInterceptorEntry& e) { return e.Target == TargetClass; }),
            r.end());
    r.push_back({TargetClass, std::move(IsTarget), InterceptorClass, std::move(Factory)});
}

void UnregisterPropertyInterceptor(std::type_index TargetClass, std::type_index InterceptorClass) {
    auto& r = Registry();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [&](const TInterceptorEntry& e) {
                               // Both classes must match, so a late unregistration cannot remove
                               // an interceptor that has since replaced the caller's own.
                               return e.Target == TargetClass && e.Interceptor == InterceptorClass;
                           }),
            r.end());
}

bool FindPropertyInterceptor(std::type_index TargetClass, std::type_index& InterceptorClass) {
    // The registrations of the start-up are there for whoever asks first.
    InitPropStorageLx();
    // Compares the exact class: a descendant of a registered class is not found here, though
    // CreatePropertyInterceptor would serve it. InterceptorClass is left untouched on false.
    for (const TInterceptorEntry& e : Registry())
        if (e.Target == TargetClass) {
            InterceptorClass = e.Interceptor;
            return true;
        }
    return false;
}

std::unique_ptr<TStoragePropertyInterceptor> CreatePropertyInterceptor(TObject* Target) {
    if (!Target) return nullptr;
    InitPropStorageLx();
    const auto& r = Registry();
    // The newest matching entry wins. The form entry accepts every TCustomForm descendant, so an
    // interceptor for a particular form class must be registered after it to be chosen.
    for (auto it = r.rbegin(); it != r.rend(); ++it)
        if (it->IsTarget(Target)) return std::unique_ptr<TStoragePropertyInterceptor>(it->Factory(Target));
    return nullptr;
}

int StorageScreenPixelsPerInch() { return ScreenPpi; }
void SetStorageScreenPixelsPerInch(int Value) { ScreenPpi = Value > 0 ? Value : 96; }

// ---------------------------------------------------------------- form interceptor

TFormStoragePropertyInterceptor::TFormStoragePropertyInterceptor(TObject* ATarget)
    : TStoragePropertyInterceptor(ATarget) {
    // The form's present values become the defaults, so a property absent from the store keeps
    // them. Without a form the fields keep their initial values.
    if (TCustomForm* f = Form()) {
        const TRect r = f->NormalBounds();
        FTop = r.Top;
        FLeft = r.Left;
        FHeight = r.Bottom - r.Top;
        FWidth = r.Right - r.Left;
        FPixelsPerInch = f->PixelsPerInch();
        FWindowState = f->WindowState();
        FActiveControl = f->ActiveControl();
    }
}

TCustomForm* TFormStoragePropertyInterceptor::Form() const { return dynamic_cast<TCustomForm*>(FTarget); }

// The placement a maximised form comes back to, not the screen it fills.
int TFormStoragePropertyInterceptor::Left() const { return Form() ? Form()->NormalBounds().Left : FLeft; }
// With a form these getters read it live: a value given to SetTop waits in FTop and does not show
// here until Readed applies it.
int TFormStoragePropertyInterceptor::Top() const { return Form() ? Form()->NormalBounds().Top : FTop; }
int TFormStoragePropertyInterceptor::Width() const { return Form() ? Form()->NormalBounds().Width() : FWidth; }
int TFormStoragePropertyInterceptor::Height() const { return Form() ? Form()->NormalBounds().Height() : FHeight; }

// Applies the collected values to the form. The fields are rescaled in place while FPixelsPerInch
// stays as stored, so call it once per read; a second call would scale again.
void TFormStoragePropertyInterceptor::Readed() {
    TStoragePropertyInterceptor::Readed();
    // A stored resolution of 0 (a damaged store) leaves the sizes as stored
    // rather than dividing by it.
    if (FPixelsPerInch > 0) {
        const int ppi = StorageScreenPixelsPerInch();
        // For example, a height of 400 stored at 96 and read at 144 becomes 400 x 144 / 96 = 600.
        FHeight = MulDiv(FHeight, ppi, FPixelsPerInch);
        FLeft = MulDiv(FLeft, ppi, FPixelsPerInch);
        FTop = MulDiv(FTop, ppi, FPixelsPerInch);
        FWidth = MulDiv(FWidth, ppi, FPixelsPerInch);
    }
    TCustomForm* f = Form();
    if (!f) return;
    // Out-of-range states are clamped (7 becomes 2). The state is set before the bounds because
    // the form's resulting state decides which bounds call follows.
    f->SetWindowState(TWindowState(std::clamp(FWindowState, 0, 2)));
    if (FActiveControl) f->SetActiveControl(FActiveControl);
    if (f->WindowState() != wsNormal)
        f->SetNormalBounds(TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight));
    else
        f->SetBounds(FLeft, FTop, FWidth, FHeight);
    // A centred form would lose the restored place, so centring is switched off, but only when
    // Left or Top was actually set; a restored size alone keeps it.
    if ((f->Position() == poScreenCenter || f->Position() == poDesktopCenter) &&
        !f->ComponentState().Contains(csDesigning) && FPosPresent)
        f->SetPosition(poDesigned);
}

// The names must match those tested in GetPropertyValue and SetPropertyValue. Their order is free,
// since the setters only store and scaling waits for Readed.
std::vector<String> TFormStoragePropertyInterceptor::PropertyNames() const {
    return {QStringLiteral("ActiveControl"), QStringLiteral("Height"),      QStringLiteral("Left"),
            QStringLiteral("PixelsPerInch"), QStringLiteral("Top"),         QStringLiteral("Width"),
            QStringLiteral("WindowState")};
}

String TFormStoragePropertyInterceptor::GetPropertyValue(const String& Name) const {
    if (Name == u"ActiveControl") return FActiveControl ? FActiveControl->Name() : String();
    if (Name == u"Height") return String::number(Height());
    if (Name == u"Left") return String::number(Left());
    if (Name == u"PixelsPerInch") return String::number(FPixelsPerInch);
    if (Name == u"Top") return String::number(Top());
    if (Name == u"Width") return String::number(Width());
    if (Name == u"WindowState") return String::number(FWindowState);
    return String();
}

void TFormStoragePropertyInterceptor::SetPropertyValue(const String& Name, const String& Value) {
    bool ok = false;
    const int n = Value.toInt(&ok);
    // Handled before the number check because its value is a component name. A name that finds no
    // windowed control gives nullptr, and Readed then leaves the form's active control alone.
    if (Name == u"ActiveControl") {
        TCustomForm* f = Form();
        FActiveControl = f ? dynamic_cast<TWinControl*>(f->FindComponent(Value)) : nullptr;
        return;
    }
    if (!ok) return;  // a value that is no number keeps what was there
    if (Name == u"Height") SetHeight(n);
    else if (Name == u"Left") SetLeft(n);
    else if (Name == u"PixelsPerInch") SetPixelsPerInch(n);
    else if (Name == u"Top") SetTop(n);
    else if (Name == u"Width") SetWidth(n);
    else if (Name == u"WindowState") SetWindowState(n);
}

// ---------------------------------------------------------------- key names

bool IdentToHKEY(const String& Ident, std::int64_t& Value) {
    for (const TKeyName& k : KeyNames)
        if (Ident.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) {
            Value = k.Value;
            return true;
        }
    return false;
}

bool HKEYToIdent(std::int64_t Value, String& Ident) {
    for (const TKeyName& k : KeyNames)
        if (k.Value == Value) {
            Ident = QLatin1String(k.Name);
            return true;
        }
    return false;
}

void InitPropStorageLx() {
    static bool done = false;
    if (done) return;
    // The flag is never reset, so a form interceptor that was unregistered later is not brought
    // back by the lookups that call this.
    done = true;
    RegisterPropertyInterceptor<TCustomForm, TFormStoragePropertyInterceptor>();
}
