// TObject, TPersistent, TComponent, TList and the collections.

#include "platform/core/Classes.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

// ------------------------------------------------------------------ TObject

String ClassNameOf(const std::type_info& Type) {
    const char* raw = Type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    String name = QString::fromLatin1(status == 0 && demangled ? demangled : raw);
    std::free(demangled);
    // Drop the namespace (but not a "::" inside template arguments).
    const int angle = name.indexOf(u'<');
    const String head = angle >= 0 ? name.left(angle) : name;
    const int colons = head.lastIndexOf(QStringLiteral("::"));
    if (colons >= 0) name = name.mid(colons + 2);
    return name;
}

String TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

// ------------------------------------------------------------ class registry

namespace {
std::vector<const TComponentClass*>& Registry() {
    static std::vector<const TComponentClass*> classes;
    return classes;
}
}  // namespace

bool TComponentClass::InheritsFrom(const TComponentClass* Other) const {
    return Other && (Other == this || Other->FCatches(FThrow));
}

void RegisterClass(const TComponentClass* Class) {
    if (Class && !GetClass(Class->Name())) Registry().push_back(Class);
}

void UnRegisterClass(const TComponentClass* Class) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), Class), r.end());
}

const TComponentClass* GetClass(const String& Name) {
    for (const TComponentClass* c : Registry())
        if (c->Name().compare(Name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

const TComponentClass* FindClass(const String& Name) {
    const TComponentClass* c = GetClass(Name);
    if (!c) throw EClassNotFound(QStringLiteral("Class %1 not found").arg(Name));
    return c;
}

// -------------------------------------------------------------- TPersistent

void TPersistent::Assign(TPersistent* Source) {
    if (Source) {
        Source->AssignTo(this);
        return;
    }
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(QStringLiteral("nil"), ClassName()));
}

void TPersistent::AssignTo(TPersistent* Dest) {
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), Dest->ClassName()));
}

// --------------------------------------------------------------- TComponent

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

void TComponent::operator delete(TComponent* p, std::destroying_delete_t) {
    // The whole object's address, taken while its type is still known (the
    // component need not be the first base of the object).
    void* whole = dynamic_cast<void*>(p);
    // Still whole here: overrides of Destroying run, and every destructor
    // body of the chain already sees csDestroying.
    p->Destroying();
    p->~TComponent();
    ::operator delete(whole);
}

TComponent::~TComponent() {
    // Objects not freed through delete (on the stack, as members) learn of
    // it here.
    Destroying();
    // Each peer forgets this object; the peer's own list loses it too, so a
    // peer freed later does not call back into freed memory.
    while (!FFreeNotifies.empty()) {
        TComponent* peer = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        auto& theirs = peer->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        peer->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const String& value) {
    if (value == FName) return;
    if (FOwner && !value.isEmpty()) {
        TComponent* other = FOwner->FindComponent(value);
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(value));
    }
    FName = value;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) TList::Error(index);
    return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    const auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const String& name) const {
    if (name.isEmpty()) return nullptr;
    for (TComponent* c : FComponents)
        if (c->FName.compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner == this) return;
    if (!AComponent->FName.isEmpty()) {
        TComponent* other = FindComponent(AComponent->FName);
        if (other && other != AComponent)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(AComponent->FName));
    }
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    Notification(AComponent, opRemove);
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end()) FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Last first; each is taken off the list before it is freed, so its
    // destructor does not come back to this owner.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        c->FOwner = nullptr;
        delete c;
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
    FComponentState.Include(csFreeNotification);
    AComponent->FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (!AComponent) return;
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& theirs = AComponent->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::BeginLoad() { FComponentState.Include(csLoading); }

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Pass it on to the owned components; one of them may drop out of the
    // list meanwhile, hence the index check on every step.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        if (i >= ComponentCount()) continue;
        FComponents[static_cast<std::size_t>(i)]->Notification(AComponent, Operation);
    }
}

void TComponent::SetComponentStateItem(TComponentStateItem item, bool on) {
    if (on) FComponentState.Include(item);
    else FComponentState.Exclude(item);
}

// -------------------------------------------------------------------- TList

// The quick sort the lists use (TStringList's too, in ClassesStrings.cpp):
// equal items end up in the same order as in the Windows version. Compare(i, p) compares
// item i with the pivot item p; the scans are bounded, so a comparison that
// is not a consistent order cannot run them off the list.
void ClassesQuickSort(int L, int R, const std::function<int(int, int)>& compare,
                      const std::function<void(int, int)>& exchange) {
    while (true) {
        int I = L, J = R, P = (L + R) >> 1;
        do {
            while (I < R && compare(I, P) < 0) ++I;
            while (J > L && compare(J, P) > 0) --J;
            if (I <= J) {
                if (I != J) exchange(I, J);
                if (P == I) P = J;
                else if (P == J) P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J) ClassesQuickSort(L, J, compare, exchange);
        L = I;
        if (I >= R) break;
    }
}

void TList::Error(int index) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void* TList::Items(int index) const {
    if (index < 0 || index >= Count()) Error(index);
    return FItems[static_cast<std::size_t>(index)];
}

void TList::SetItem(int index, void* item) {
    if (index < 0 || index >= Count()) Error(index);
    FItems[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
    FItems.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    if (index < 0 || index > Count()) Error(index);
    FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index) {
    if (index < 0 || index >= Count()) Error(index);
    FItems.erase(FItems.begin() + index);
}

int TList::Remove(void* item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int i, int j) {
    if (i < 0 || i >= Count()) Error(i);
    if (j < 0 || j >= Count()) Error(j);
    std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]);
}

void TList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    if (newIndex < 0 || newIndex >= Count()) Error(newIndex);
    void* item = Items(curIndex);
    FItems.erase(FItems.begin() + curIndex);
    FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Clear() { FItems.clear(); }

void TList::Sort(const std::function<int(void*, void*)>& compare) {
    if (Count() < 2) return;
    ClassesQuickSort(
        0, Count() - 1,
        [&](int i, int p) { return compare(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(p)]); },
        [&](int i, int j) { std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]); });
}

// ------------------------------------------------------------- collections

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* value) {
    if (FCollection == value) return;
    if (FCollection) FCollection->RemoveItem(this);
    if (value) value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    const auto& list = FCollection->FItems;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TCollectionItem::SetIndex(int value) {
    const int cur = Index();
    if (cur < 0 || cur == value) return;
    auto& list = FCollection->FItems;
    if (value < 0 || value >= static_cast<int>(list.size())) TList::Error(value);
    list.erase(list.begin() + cur);
    list.insert(list.begin() + value, this);
    Changed(true);
}

String TCollectionItem::DisplayName() const { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection) FCollection->ItemChanged(AllItems ? nullptr : this);
}

TCollection::TCollection(TItemFactory factory) : FFactory(std::move(factory)) {}

TCollection::~TCollection() {
    // No Update calls while going away: the derived part is gone already.
    FUpdateCount = 1;
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) TList::Error(index);
    return FItems[static_cast<std::size_t>(index)];
}

TCollectionItem* TCollection::Add() {
    // The item joins the list from its constructor; the "added" notice and
    // the change are sent here, once the item is fully built.
    ++FAdding;
    TCollectionItem* item = nullptr;
    try {
        item = FFactory ? FFactory(this) : new TCollectionItem(this);
    } catch (...) {
        --FAdding;
        throw;
    }
    --FAdding;
    if (item && item->FCollection != this) item->SetCollection(this);
    Notify(item, 0);
    Changed();
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    Notify(item, 2);
    delete item;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    try {
        while (!FItems.empty()) {
            TCollectionItem* item = FItems.back();
            Notify(item, 2);
            delete item;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == id) return item;
    return nullptr;
}

void TCollection::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCollection*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : src->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// The end of the outermost bracket always reports a change of the whole
// collection, whether or not a notice was held back: callers bracket
// changes that send none (fields set directly) to get exactly this one.
void TCollection::EndUpdate() {
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) Update(nullptr);
}

void TCollection::Changed() { ItemChanged(nullptr); }

void TCollection::ItemChanged(TCollectionItem* Item) {
    // Held changes are reported by the EndUpdate that ends the bracket.
    if (FUpdateCount > 0) return;
    Update(Item);
}

void TCollection::InsertItem(TCollectionItem* item) {
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    if (FAdding == 0) {
        Notify(item, 0);
        Changed();
    }
}

void TCollection::RemoveItem(TCollectionItem* item) {
    Notify(item, 1);
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it != FItems.end()) FItems.erase(it);
    item->FCollection = nullptr;
    Changed();
}
