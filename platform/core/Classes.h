#pragma once
// The object model: TObject, TPersistent, TComponent (ownership and free
// notification), collections, lists, string lists and streams.

#include "platform/core/SysUtils.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

COMPARISON_DECLARE_EXCEPTION(EComponentError, Exception)
COMPARISON_DECLARE_EXCEPTION(EClassNotFound, Exception)

// Decodes the bytes of a text file: UTF-8 (a leading byte-order mark is
// skipped); bytes that are not valid UTF-8 are read as Windows-1251, the
// encoding of files written by the earlier Windows installations.
String DecodeText(const QByteArray& bytes);
// Bytes of a Windows-1251 text, each one character.
String DecodeWindows1251(QByteArrayView bytes);
// The text in Windows-1251, a byte a character, appended to `out`: the
// inverse of DecodeWindows1251, byte for byte. False when a character has
// no form there (it is appended as '?').
bool AppendWindows1251(QStringView text, QByteArray& out);

// Replaces a file's whole content safely: the bytes go to a new file in the
// same folder, which is synced and then renamed over the old one, so a crash
// or a failed write leaves either the old file or the new one, never a part.
// Where the new file could not be the old one in all but its content (the
// old one has another owner or group that the writer may not give, a second
// name through a hard link, extended attributes), the content is written
// where the old file stands instead, its owner, group, mode and links kept:
// the old content is put aside first (with the file's owner, group and
// mode, so that whoever reads the file next may put it back), synced, and
// goes back at once if the write fails, or at the next
// RemoveStaleTemporaries of the file if the writer is killed meanwhile. Returns false with the reason in the user's
// words in *error when any step fails (the old file is then untouched).
// A file without any write permission bit is refused like one the system
// will not let us write (root included): it is not replaced; nor is what
// is no plain file (a folder, a named pipe, a device). A symbolic link, or
// a chain of them, stays: the file at its end gets the content.
bool WriteFileAtomically(const String& fileName, const QByteArray& bytes, String* error);
// The same for a content made piece by piece: `produce` hands each piece to
// the function it is given, so a large content is never held whole. After a
// failed write the pieces that follow are dropped.
using TFileContent = std::function<void(const std::function<void(QByteArrayView)>& put)>;
bool WriteFileAtomically(const String& fileName, const TFileContent& produce, String* error);
// Removes the temporary files a killed WriteFileAtomically of this file left
// behind: those of processes that are gone, and this process's own from
// before it started; the old content a killed write in place put aside
// goes back into the file first. Files of a live writer stay.
void RemoveStaleTemporaries(const String& fileName);
// For tests: called with 1, 2, ... at each step of every WriteFileAtomically
// after this (between its system calls), so that a test can stop a writer
// there; an empty one ends it.
void SetFileWriteStepHook(std::function<void(int Step)> Hook);
// How many WriteFileAtomically calls have replaced a file in this process.
std::uint64_t AtomicWritesDone();

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
    // The class name (typeid-based, without namespace and C++ decoration).
    virtual String ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TFiler;
class TReader;

class TPersistent : public TObject {
public:
    // Names the properties this object writes to a stream and reads back
    // (Filer.h): each class calls Filer->DefineProperty for its own ones
    // and passes the call on to its base. The base defines none.
    virtual void DefineProperties(TFiler* Filer) {}
    // Copies the source's settings into this object. The base raises
    // EConvertError "Cannot assign a %s to a %s" unless the source's AssignTo
    // handles it.
    virtual void Assign(TPersistent* Source);
    virtual TPersistent* GetOwner() { return nullptr; }
protected:
    virtual void AssignTo(TPersistent* Dest);
};

enum TOperation { opInsert, opRemove };
enum TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance };
using TComponentState = TSet<TComponentStateItem>;

class TComponent;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;  // frees the owned components, tells the free-notification peers
    // Freeing a component through delete marks it (and what it owns)
    // csDestroying before the first destructor body runs, so that every
    // level of the class, and every owned object it frees, can tell that
    // the component is going away. A component that lives on the stack or
    // as a member is marked only in ~TComponent; its class calls
    // Destroying() first in its own destructor when that matters. (With
    // the component as a later base, GCC warns -Wfree-nonheap-object
    // wrongly; list the component first.)
    void operator delete(TComponent* p, std::destroying_delete_t);

    TComponent* Owner() const { return FOwner; }
    const String& Name() const { return FName; }
    virtual void SetName(const String& value);
    std::intptr_t Tag() const { return FTag; }
    void SetTag(std::intptr_t v) { FTag = v; }
    const TComponentState& ComponentState() const { return FComponentState; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;  // EListError when out of range
    int ComponentIndex() const;
    TComponent* FindComponent(const String& name) const;  // case-insensitive
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();

    // AComponent will call Notification(this, opRemove) on this object when it is destroyed.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Form-building hooks: csLoading is set between BeginLoad and Loaded.
    void BeginLoad();
    virtual void Loaded();
    // Marks csDestroying on this object and its owned components.
    virtual void Destroying();

    // Component streams (Filer.h): the components written after this one's
    // properties as its children; Root is the component whose stream is
    // being written. None by default.
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) {}
    // Reads this component's properties and children from the reader (the
    // reader calls it for every component it reads).
    virtual void ReadComponentState(TReader* Reader);
    // A component a stream made is placed under the one whose child it was
    // written as (a control takes a windowed parent). Nothing by default.
    virtual void SetParentComponent(TComponent* Value) {}

protected:
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void SetComponentStateItem(TComponentStateItem item, bool on);
    TComponentState FComponentState;

private:
    TComponent* FOwner = nullptr;
    String FName;
    std::intptr_t FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

// A component class known by name, so that a stream can name the class of
// a component to be made. ClassOf<T>() is the one description of T.
class TComponentClass {
public:
    using TFactory = TComponent* (*)(TComponent* Owner);
    const String& Name() const { return FName; }
    // A new component of the class (nullptr for a class that cannot be made).
    TComponent* Create(TComponent* Owner) const { return FCreate ? FCreate(Owner) : nullptr; }
    // The class is Other or descends from it.
    bool InheritsFrom(const TComponentClass* Other) const;
    // Instance is of the class or of a descendant.
    bool IsInstance(const TObject* Instance) const { return FIsInstance(Instance); }

    TComponentClass(String Name, TFactory Create, void (*Throw)(), bool (*Catches)(void (*)()),
                    bool (*IsInstance)(const TObject*))
        : FName(std::move(Name)), FCreate(Create), FThrow(Throw), FCatches(Catches), FIsInstance(IsInstance) {}
    TComponentClass(const TComponentClass&) = delete;
    TComponentClass& operator=(const TComponentClass&) = delete;

private:
    String FName;
    TFactory FCreate;
    // Class kinship without an instance (ThrowNullOf, CatchesAs below).
    void (*FThrow)();
    bool (*FCatches)(void (*Throw)());
    bool (*FIsInstance)(const TObject*);
};

// The class name of a type as TObject::ClassName gives it for an instance.
String ClassNameOf(const std::type_info& Type);

// Class kinship without an instance: a thrown T* is caught by a handler for
// a pointer to any public base of T. ThrowNullOf<T> throws one;
// CatchesAs<T>(Throw) tells whether what Throw throws is a T or derives
// from it.
template <typename T>
void ThrowNullOf() {
    throw static_cast<T*>(nullptr);
}
template <typename T>
bool CatchesAs(void (*Throw)()) {
    try {
        Throw();
    } catch (T*) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

template <typename T>
const TComponentClass* ClassOf() {
    static_assert(std::is_base_of_v<TComponent, T>);
    static const TComponentClass cls(
        ClassNameOf(typeid(T)),
        [](TComponent* Owner) -> TComponent* {
            if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>) return new T(Owner);
            else return nullptr;
        },
        &ThrowNullOf<T>, &CatchesAs<T>,
        [](const TObject* Instance) { return dynamic_cast<const T*>(Instance) != nullptr; });
    return &cls;
}

// The classes a stream may name. Registering a class again, or another
// class under a name already taken, keeps the first.
void RegisterClass(const TComponentClass* Class);
template <typename T>
void RegisterClass() {
    RegisterClass(ClassOf<T>());
}
void UnRegisterClass(const TComponentClass* Class);
// The registered class of that name (case-insensitive), nullptr when none.
const TComponentClass* GetClass(const String& Name);
// The same; EClassNotFound "Class %s not found" when none.
const TComponentClass* FindClass(const String& Name);

// A list of untyped pointers: 0-based indexes, EListError
// "List index out of bounds (%d)" outside them.
class TList : public TObject {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    void* Items(int index) const;
    void SetItem(int index, void* item);
    void* operator[](int index) const { return Items(index); }
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item);
    int IndexOf(void* item) const;
    void Exchange(int i, int j);
    void Move(int curIndex, int newIndex);
    void Clear();
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Sort(const std::function<int(void*, void*)>& compare);
    [[noreturn]] static void Error(int index);
protected:
    std::vector<void*> FItems;
};

class TCollection;

class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;
    TCollection* Collection() const { return FCollection; }
    void SetCollection(TCollection* value);
    int Index() const;
    virtual void SetIndex(int value);
    int ID() const { return FID; }
    virtual String DisplayName() const;
    TPersistent* GetOwner() override;
protected:
    // Tells the collection this item changed (all items when AllItems).
    void Changed(bool AllItems);
private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

// Items are owned by the collection. The item class is fixed by the factory
// given at construction (in place of the item class reference).
class TCollection : public TPersistent {
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection*)>;
    explicit TCollection(TItemFactory factory);
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int index) const;  // EListError outside range
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void Assign(TPersistent* Source) override;

    virtual void BeginUpdate();
    // The outermost EndUpdate calls Update(nullptr), also when nothing changed.
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Item nullptr means "everything changed". Not called while updates are held.
    virtual void Update(TCollectionItem* Item) {}
    virtual void Notify(TCollectionItem* Item, int action) {}  // 0 added, 1 extracting, 2 deleting
    void Changed();
    virtual void ItemChanged(TCollectionItem* Item);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    TItemFactory FFactory;
    std::vector<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
    int FAdding = 0;  // inside Add: the item's constructor must not announce it yet
};

template <typename Item>
TCollection::TItemFactory CollectionItemFactory() {
    return [](TCollection* c) -> TCollectionItem* { return new Item(c); };
}

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
public:
    ~TStrings() override = default;
    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* obj) {}
    String Strings(int index) const { return Get(index); }
    String operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }

    virtual int Add(const String& s);
    virtual int AddObject(const String& s, TObject* obj);
    void AddStrings(TStrings* strings);
    void Append(const String& s) { Add(s); }
    virtual void Insert(int index, const String& s) = 0;
    void InsertObject(int index, const String& s, TObject* obj);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int i, int j);
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const String& s) const;
    int IndexOfName(const String& name) const;
    int IndexOfObject(TObject* obj) const;
    bool Equals(TStrings* other) const;

    // Name=Value pairs
    String Names(int index) const;
    String ValueFromIndex(int index) const;
    String Values(const String& name) const;
    void SetValue(const String& name, const String& value);  // empty value deletes the pair
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }

    // Text with line breaks, comma and delimited forms. Text ends every line
    // with "\n" (the last one too; the Windows version ended them with CR LF); SetText
    // splits on "\r\n", "\n" and "\r", and a final line break adds no empty line.
    String Text() const;
    virtual void SetText(const String& text);
    String CommaText() const;
    void SetCommaText(const String& text);
    String DelimitedText() const;
    void SetDelimitedText(const String& text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void Assign(TPersistent* Source) override;
    QStringList ToQStringList() const;

    void LoadFromFile(const String& fileName);  // UTF-8; EFOpenError when unreadable
    void SaveToFile(const String& fileName);    // EFCreateError when unwritable

protected:
    virtual void SetUpdateState(bool updating) {}
    virtual int CompareStrings(const String& a, const String& b) const;  // case-insensitive, locale-aware
    int FUpdateCount = 0;
private:
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    QChar FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    int Count() const override { return static_cast<int>(FList.size()); }
    String Get(int index) const override;  // EStringListError "List index out of bounds (%d)"
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* obj) override;
    int Add(const String& s) override;
    int AddObject(const String& s, TObject* obj) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int i, int j) override;
    int IndexOf(const String& s) const override;
    // Binary search in a sorted list; index receives the insertion point when absent.
    virtual bool Find(const String& s, int& index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList*, int, int)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates d) { FDuplicates = d; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool v);
    // When set, the list frees the objects it holds on delete/clear/destroy.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool v) { FOwnsObjects = v; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(const String& a, const String& b) const override;
    virtual void Changed();
    virtual void Changing();
    void InsertItem(int index, const String& s, TObject* obj);

private:
    struct Item { String s; TObject* obj = nullptr; };
    std::vector<Item> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t p) { Seek(p, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size);
    // Raise EReadError "Stream read error" / EWriteError "Stream write error" when short.
    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    std::int64_t CopyFrom(TStream* source, std::int64_t count);  // count 0: the whole source
};

class TMemoryStream : public TStream {
public:
    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
    void SetSize(std::int64_t size) override;
    void Clear();
    const std::uint8_t* Memory() const { return FData.data(); }
    std::uint8_t* Memory() { return FData.data(); }
    void LoadFromStream(TStream* s);
    void SaveToStream(TStream* s);
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);
    QByteArray ToByteArray() const;
protected:
    std::vector<std::uint8_t> FData;
    std::int64_t FPosition = 0;
};

// Frees an object and clears the pointer (FreeAndNil).
template <typename T>
void FreeAndNil(T*& p) {
    T* tmp = p;
    p = nullptr;
    delete tmp;
}
