/*
 * Saves components and other persistent objects to a tagged binary stream and reads them back.
 * Both directions run through the object's own DefineProperties: the writer stores each property
 * as a name and a tagged value, and the reader sets the name it has just met and lets the object
 * claim it. An empty name closes a property list, and an end mark closes a component's children.
 * ReadComponentStream first walks the whole stream without touching an object, then rewinds and
 * reads it. Components are told they are loaded only after the entire tree has been read.
 */
#include "platform/core/Filer.h"

#include "platform/core/Variant.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr char kSignature[4] = {'L', 'X', 'P', '1'};
constexpr int kMaxDepth = 32;

[[noreturn]] void Invalid() { throw EReadError(QStringLiteral("Invalid property value")); }
[[noreturn]] void BadFormat() { throw EReadError(QStringLiteral("Invalid stream format")); }
[[noreturn]] void ClassNotFound(const String& Name) {
    throw EReadError(QStringLiteral("Class %1 not found").arg(Name));
}

// The stream's class fits a component to read into: the same name, or a
// registered class the component is an instance of.
bool Fits(TComponent* Component, const String& ClassName, const TComponentClass* Class) {
    // The component's own class name is enough even if that class is not registered, since no
    // instance has to be created.
    return Component->ClassName().compare(ClassName, Qt::CaseInsensitive) == 0 ||
           (Class && Class->IsInstance(Component));
}

template <typename T>
void PutLE(TStream* s, T v) {
    // The bytes are laid out in little-endian order whatever the machine uses; GetLE is the exact
    // reverse.
    unsigned char b[sizeof(T)];
    qToLittleEndian(v, b);
    s->WriteBuffer(b, sizeof(T));
}

template <typename T>
T GetLE(TStream* s) {
    unsigned char b[sizeof(T)];
    s->ReadBuffer(b, sizeof(T));
    return qFromLittleEndian<T>(b);
}

}  // namespace

// ---------------------------------------------------------------- TWriter

void TWriter::WriteTag(TValueType Tag) {
    const std::uint8_t t = Tag;
    FStream->WriteBuffer(&t, 1);
}

void TWriter::WriteName(const String& Name, bool AllowEmpty) {
    const QByteArray b = Name.toUtf8();
    // The limit is in UTF-8 bytes, not characters, because the length is stored in one byte: 130
    // letters of two bytes each make 260 and are refused. Length 0 ends a property list, so an
    // empty name is allowed only where the caller asks for it.
    if ((b.isEmpty() && !AllowEmpty) || b.size() > 255) throw EWriteError(QStringLiteral("Invalid property name: ") + Name);
    const std::uint8_t n = static_cast<std::uint8_t>(b.size());
    FStream->WriteBuffer(&n, 1);
    FStream->WriteBuffer(b.constData(), b.size());
}

void TWriter::WriteBytes(const QByteArray& Bytes) {
    PutLE<std::uint32_t>(FStream, static_cast<std::uint32_t>(Bytes.size()));
    if (!Bytes.isEmpty()) FStream->WriteBuffer(Bytes.constData(), Bytes.size());
}

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
    // A property without data leaves no trace in the stream, so on reading the object keeps what
    // it has. WriteData must write exactly one tagged value, because SkipValue passes over one
    // value per name.
    if (!HasData || !WriteData) return;
    WriteName(Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
    if (!HasData || !WriteData) return;
    WriteName(Name);
    // The length stands before the data, so the data is collected in memory first to learn its
    // size.
    TMemoryStream data;
    WriteData(&data);
    WriteTag(vaBinary);
    WriteBytes(data.ToByteArray());
}

void TWriter::WriteInteger(std::int64_t Value) {
    WriteTag(vaInteger);
    PutLE<std::int64_t>(FStream, Value);
}

void TWriter::WriteFloat(double Value) {
    WriteTag(vaFloat);
    std::uint64_t bits;
    // The bit pattern is copied as it is, so the value comes back exactly, without a detour
    // through text.
    std::memcpy(&bits, &Value, sizeof bits);
    PutLE<std::uint64_t>(FStream, bits);
}

void TWriter::WriteString(const String& Value) {
    WriteTag(vaString);
    WriteBytes(Value.toUtf8());
}

void TWriter::WriteBoolean(bool Value) { WriteTag(Value ? vaTrue : vaFalse); }

void TWriter::WriteVariant(const Variant& Value) {
    // Null and empty are stored alike, and ReadVariant returns Null for both. Other types are
    // narrowed too: the integer types come back as 64-bit integers, and single and currency values
    // as doubles.
    if (Value.IsNullOrEmpty()) return WriteNull();
    switch (Value.VarType()) {
        case varBoolean: return WriteBoolean(Value.AsBoolean());
        case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
        case varInt64: return WriteInteger(Value.AsInt64());
        case varSingle: case varDouble: case varCurrency: return WriteFloat(Value.AsDouble());
        case varDate: {
            // A date is a double as well, but has its own tag so that ReadVariant can return a
            // date and not a plain number.
            WriteTag(vaDateTime);
            const double d = Value.AsDateTime();
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            PutLE<std::uint64_t>(FStream, bits);
            return;
        }
        default: return WriteString(Value.AsString());
    }
}
void TWriter::WriteNull() { WriteTag(vaNull); }
void TWriter::WriteListBegin() { WriteTag(vaList); }
void TWriter::WriteListEnd() { WriteTag(vaEndOfList); }

void TWriter::WriteCollection(TCollection* Value) {
    WriteTag(vaCollection);
    // A null collection is written as an empty one, so the reader still finds a complete value.
    if (Value)
        for (int i = 0; i < Value->Count(); ++i) WriteProperties(Value->Items(i));
    WriteTag(vaEndOfList);
}

void TWriter::WriteObject(TPersistent* Value) {
    WriteTag(vaObject);
    WriteProperties(Value);
}

void TWriter::WriteProperties(TPersistent* Instance) {
    // The ancestor applies to the outermost object only: nested objects are
    // written whole.
    TPersistent* ancestor = FAncestor;
    if (Instance) Instance->DefineProperties(this);
    FAncestor = nullptr;
    // The zero byte is a name of length 0, which ReadName returns as an empty string and
    // ReadProperties takes as the end. A null Instance writes just this byte.
    const std::uint8_t end = 0;
    FStream->WriteBuffer(&end, 1);
    FAncestor = ancestor;
}

void TWriter::WriteComponent(TComponent* Component) {
    WriteTag(vaComponent);
    WriteName(Component->ClassName());
    WriteName(Component->Name(), true);
    WriteProperties(Component);
    // An ancestor stands for the outermost component's properties only.
    TPersistent* ancestor = FAncestor;
    FAncestor = nullptr;
    // Children follow the properties without a count. Each starts with its own vaComponent tag,
    // and the end mark written below shows the reader that there are no more.
    Component->GetChildren([this](TComponent* Child) { WriteComponent(Child); }, FRoot ? FRoot : Component);
    FAncestor = ancestor;
    WriteTag(vaEndOfList);
}

// ---------------------------------------------------------------- TReader

TValueType TReader::ReadTag() {
    std::uint8_t t = 0;
    FStream->ReadBuffer(&t, 1);
    // The bound takes vaComponent as the highest tag; a value type numbered above it would be
    // refused until this check is changed.
    if (t > vaComponent) BadFormat();
    return static_cast<TValueType>(t);
}

TValueType TReader::NextValue() {
    const TValueType t = ReadTag();
    // Steps back over the tag so that the next read sees it again. The stream must therefore be
    // able to seek.
    FStream->Seek(-1, soCurrent);
    return t;
}

void TReader::Expect(TValueType Tag) {
    if (ReadTag() != Tag) Invalid();
}

String TReader::ReadName() {
    std::uint8_t n = 0;
    FStream->ReadBuffer(&n, 1);
    if (n == 0) return String();
    QByteArray b(n, Qt::Uninitialized);
    FStream->ReadBuffer(b.data(), n);
    return String::fromUtf8(b);
}

QByteArray TReader::ReadBytes() {
    const std::uint32_t n = GetLE<std::uint32_t>(FStream);
    // A length past the end of the stream is a damaged stream, not a reason
    // to allocate gigabytes.
    if (static_cast<std::int64_t>(n) > FStream->Size() - FStream->Position()) BadFormat();
    QByteArray b(static_cast<qsizetype>(n), Qt::Uninitialized);
    if (n) FStream->ReadBuffer(b.data(), n);
    return b;
}

void TReader::Enter() {
    // Called before FDepth is raised, so 32 levels pass and the next is refused. Property lists,
    // skipped lists and components share the count: the 31st nested component still has room for
    // its property list, the 32nd does not.
    if (FDepth >= kMaxDepth) BadFormat();
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
    // Instance->DefineProperties offers all its properties for each name in the stream, and only
    // the matching one may read. Once FPropRead is set, later offers are ignored; a second match
    // would start reading at the next property.
    if (FPropRead || !ReadData || Name.compare(FPropName, Qt::CaseInsensitive) != 0) return;
    FPropRead = true;
    ReadData(this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
    if (FPropRead || !ReadData || Name.compare(FPropName, Qt::CaseInsensitive) != 0) return;
    FPropRead = true;
    Expect(vaBinary);
    const QByteArray b = ReadBytes();
    // The data goes into a stream of its own, so ReadData cannot run into the values that follow,
    // and whatever it leaves unread is dropped.
    TMemoryStream data;
    if (!b.isEmpty()) data.WriteBuffer(b.constData(), b.size());
    // Writing left the position at the end; ReadData expects to start at the beginning.
    data.SetPosition(0);
    ReadData(&data);
}

std::int64_t TReader::ReadInteger() {
    Expect(vaInteger);
    return GetLE<std::int64_t>(FStream);
}

double TReader::ReadFloat() {
    const TValueType t = ReadTag();
    // A whole number is accepted where a float is expected, so a property stored as an integer can
    // later be read as a float. Beyond 2^53 the conversion may round.
    if (t == vaInteger) return static_cast<double>(GetLE<std::int64_t>(FStream));
    if (t != vaFloat) Invalid();
    const std::uint64_t bits = GetLE<std::uint64_t>(FStream);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

String TReader::ReadString() {
    Expect(vaString);
    return String::fromUtf8(ReadBytes());
}

bool TReader::ReadBoolean() {
    const TValueType t = ReadTag();
    if (t != vaTrue && t != vaFalse) Invalid();
    return t == vaTrue;
}

Variant TReader::ReadVariant() {
    // The tag is only looked at here, because the typed readers check it themselves. Null and
    // dates have no such reader and consume it with ReadTag.
    switch (NextValue()) {
        case vaNull: ReadTag(); return Variant::Null();
        case vaFalse: case vaTrue: return Variant(ReadBoolean());
        case vaInteger: return Variant(static_cast<qint64>(ReadInteger()));
        case vaFloat: return Variant(ReadFloat());
        case vaString: return Variant(ReadString());
        case vaDateTime: {
            ReadTag();
            const std::uint64_t bits = GetLE<std::uint64_t>(FStream);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Variant::FromDate(d);
        }
        default: Invalid();
    }
}

void TReader::ReadListBegin() { Expect(vaList); }
void TReader::ReadListEnd() { Expect(vaEndOfList); }
bool TReader::EndOfList() { return NextValue() == vaEndOfList; }

namespace {

// An item of a collection starts with the length of its first property's
// name (or the 0 of an empty item), not with a value tag: only the end
// mark is looked for, so that a first name of any length reads.
bool AtCollectionEnd(TStream* Stream) {
    std::uint8_t b = 0;
    Stream->ReadBuffer(&b, 1);
    Stream->Seek(-1, soCurrent);
    return b == vaEndOfList;
}

}  // namespace

void TReader::ReadCollection(TCollection* Value) {
    Expect(vaCollection);
    if (Value) {
        // BeginUpdate and EndUpdate stay paired on both ways out. The old items are cleared first,
        // and after a failure the items read so far remain.
        Value->BeginUpdate();
        try {
            Value->Clear();
            while (!AtCollectionEnd(FStream)) ReadProperties(Value->Add());
        } catch (...) {
            Value->EndUpdate();
            throw;
        }
        Value->EndUpdate();
    } else {
        while (!AtCollectionEnd(FStream)) ReadProperties(nullptr);
    }
    Expect(vaEndOfList);
}

void TReader::ReadObject(TPersistent* Value) {
    Expect(vaObject);
    ReadProperties(Value);
}

void TReader::ReadProperties(TPersistent* Instance) {
    Enter();
    ++FDepth;
    // Reading a property may lead to a nested object, which comes back into this method and
    // overwrites both fields. They are restored so that the outer DefineProperties still sees its
    // own property as read.
    const String outerName = FPropName;
    const bool outerRead = FPropRead;
    try {
        for (String name = ReadName(); !name.isEmpty(); name = ReadName()) {
            FPropName = name;
            FPropRead = false;
            if (Instance) Instance->DefineProperties(this);
            // If no property claimed the name, nothing of its value has been consumed and
            // SkipValue starts at the tag. Unknown properties are passed over this way, and with a
            // null Instance all of them are.
            if (!FPropRead) SkipValue();
        }
    } catch (...) {
        --FDepth;
        FPropName = outerName;
        FPropRead = outerRead;
        throw;
    }
    --FDepth;
    FPropName = outerName;
    FPropRead = outerRead;
}

void TReader::SkipValue() {
    switch (ReadTag()) {
        case vaNull: case vaFalse: case vaTrue: break;
        // All three are stored as 8 bytes after the tag.
        case vaInteger: case vaFloat: case vaDateTime: FStream->Seek(8, soCurrent); break;
        case vaString: case vaBinary: ReadBytes(); break;
        case vaList:
            Enter();
            ++FDepth;
            while (!EndOfList()) SkipValue();
            --FDepth;
            ReadTag();
            break;
        case vaCollection:
            while (!AtCollectionEnd(FStream)) ReadProperties(nullptr);
            ReadTag();
            break;
        case vaObject: ReadProperties(nullptr); break;
        case vaComponent:
            // CheckComponent expects the tag itself, so the one just read is given back.
            FStream->Seek(-1, soCurrent);
            CheckComponent(nullptr, false, false);
            break;
        case vaEndOfList: BadFormat();
    }
}

// ---------------------------------------------------------------- components

namespace {

// Depth and the chain of components being read come back to what they were
// however a level is left.
struct TLevel {
    TLevel(int& Depth, std::vector<TComponent*>* Chain, TComponent* Component) : FDepth(Depth), FChain(Chain) {
        ++FDepth;
        if (FChain) FChain->push_back(Component);
    }
    ~TLevel() {
        --FDepth;
        // The chain is null in the checking pass, which creates no components and has none to
        // track.
        if (FChain) FChain->pop_back();
    }
    int& FDepth;
    std::vector<TComponent*>* FChain;
};

}  // namespace

// Passes over a component value, checking its form, and with CheckClasses
// that the classes it names can be read.
void TReader::CheckComponent(TComponent* Instance, bool Outermost, bool CheckClasses) {
    Expect(vaComponent);
    Enter();
    TLevel level(FDepth, nullptr, nullptr);
    const String className = ReadName();
    if (className.isEmpty()) BadFormat();
    ReadName();
    if (CheckClasses) {
        const TComponentClass* cls = GetClass(className);
        // The outermost component only has to fit the instance given for it. All others, and the
        // outermost without an instance, may have to be created and so need a registered class.
        if (Outermost && Instance ? !Fits(Instance, className, cls) : !cls) ClassNotFound(className);
    }
    ReadProperties(nullptr);
    while (!AtCollectionEnd(FStream)) CheckComponent(nullptr, false, CheckClasses);
    Expect(vaEndOfList);
}

TComponent* TReader::ReadComponent(TComponent* Component) {
    Expect(vaComponent);
    Enter();
    const String className = ReadName();
    if (className.isEmpty()) BadFormat();
    const String name = ReadName();
    const TComponentClass* cls = GetClass(className);
    TComponent* c = Component;
    if (c) {
        if (!Fits(c, className, cls)) ClassNotFound(className);
    } else {
        if (!cls) ClassNotFound(className);
        // The sources are tried in order: a component the root already has under this name, then
        // the two handlers, and only then a new instance. An existing component is thus updated in
        // place.
        if (FRoot && !name.isEmpty()) {
            c = FRoot->FindComponent(name);
            // What the root owns under that name must be of the class.
            if (c && !cls->IsInstance(c)) Invalid();
            if (!c && OnAncestorNotFound) OnAncestorNotFound(this, name, cls, c);
        }
        if (!c && OnCreateComponent) OnCreateComponent(this, cls, c);
        if (!c) {
            c = cls->Create(FOwner);
            if (!c) throw EReadError(QStringLiteral("Cannot create a %1").arg(className));
            // Recorded before the name is set, so that a refused name does not leave the component
            // behind. Only components created here are recorded; those found or supplied by a
            // handler are not deleted after a failure.
            FMade.push_back(c);
            // Without a given instance the first component created becomes the root and the owner
            // of those created after it. It was itself created with the owner passed to ReadRoot.
            if (!FRoot) FRoot = FOwner = c;
            try {
                c->SetName(name);
            } catch (const EComponentError& e) {
                throw EReadError(e.Message());
            }
            c->SetParentComponent(FParent);
        }
    }
    // A component inside itself would be read without end.
    if (std::find(FReading.begin(), FReading.end(), c) != FReading.end()) BadFormat();
    // A component already loading was started by someone else, who also has to finish it; only
    // those started here are put on the list for Loaded.
    if (!c->ComponentState().Contains(csLoading)) {
        c->BeginLoad();
        FLoading.push_back(c);
    }
    TLevel level(FDepth, &FReading, c);
    // The component calls back into ReadComponentData, which reads its properties and then its
    // children.
    c->ReadComponentState(this);
    return c;
}

void TReader::ReadComponentData(TComponent* Instance) {
    ReadProperties(Instance);
    TComponent* outer = FParent;
    // Children created below get Instance as their parent component. The previous parent returns
    // afterwards, also on failure, for the siblings still to come.
    FParent = Instance;
    try {
        while (!AtCollectionEnd(FStream)) ReadComponent(nullptr);
    } catch (...) {
        FParent = outer;
        throw;
    }
    FParent = outer;
    Expect(vaEndOfList);
}

void TComponent::ReadComponentState(TReader* Reader) { Reader->ReadComponentData(this); }

TComponent* TReader::ReadRoot(TComponent* Instance, TComponent* Owner) {
    FRoot = Instance;
    FOwner = Instance ? Instance : Owner;
    auto loaded = [this] {
        std::vector<TComponent*> list;
        // The list is taken over before the calls, so FLoading is already empty if a Loaded method
        // leads back here. A parent comes before its children, as it was put on the list first.
        list.swap(FLoading);
        for (TComponent* c : list) c->Loaded();
    };
    TComponent* result = nullptr;
    try {
        result = ReadComponent(Instance);
    } catch (...) {
        // What was made here goes again, the latest first (a control made
        // later may sit in one made earlier).
        for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
            // Must come off the list before it is deleted, or the loaded() call below would reach
            // a destroyed object. Components that existed before stay on it and still get their
            // Loaded.
            FLoading.erase(std::remove(FLoading.begin(), FLoading.end(), *it), FLoading.end());
            delete *it;
        }
        FMade.clear();
        loaded();
        throw;
    }
    // After success the list is only forgotten; the components themselves stay.
    FMade.clear();
    loaded();
    return result;
}

void WriteComponentStream(TStream* Stream, TComponent* Component) {
    Stream->WriteBuffer(kSignature, sizeof kSignature);
    TWriter w(Stream);
    w.SetRoot(Component);
    w.WriteComponent(Component);
}

TComponent* ReadComponentStream(TStream* Stream, TComponent* Instance, TComponent* Owner) {
    char sig[sizeof kSignature] = {};
    if (Stream->Read(sig, sizeof sig) != sizeof sig || std::memcmp(sig, kSignature, sizeof sig) != 0) BadFormat();
    const std::int64_t start = Stream->Position();
    {
        // A damaged stream or an unknown class is found here, before any object is changed. A
        // value of the wrong type for its property shows up only in the real read, whose failure
        // ReadRoot handles.
        TReader check(Stream);
        check.CheckComponent(Instance, true, true);
    }
    Stream->SetPosition(start);
    TReader r(Stream);
    return r.ReadRoot(Instance, Owner);
}

// ---------------------------------------------------------------- whole objects

void WritePersistent(TStream* Stream, TPersistent* Instance, TPersistent* Ancestor) {
    Stream->WriteBuffer(kSignature, sizeof kSignature);
    TWriter w(Stream);
    w.SetAncestor(Ancestor);
    // Only the properties follow the signature, without class name or children.
    // ReadComponentStream uses the same signature but expects a component tag next, so the two
    // formats cannot be interchanged.
    w.WriteProperties(Instance);
}

void ReadPersistent(TStream* Stream, TPersistent* Instance) {
    char sig[sizeof kSignature] = {};
    if (Stream->Read(sig, sizeof sig) != sizeof sig || std::memcmp(sig, kSignature, sizeof sig) != 0) BadFormat();
    TReader r(Stream);
    auto* component = dynamic_cast<TComponent*>(Instance);
    if (component) component->BeginLoad();
    try {
        // There is no checking pass here: if a value turns out to be bad, the properties read
        // before it keep their new values.
        r.ReadProperties(Instance);
    } catch (...) {
        // Loaded answers BeginLoad on failure too, so the component is not left in the loading
        // state.
        if (component) component->Loaded();
        throw;
    }
    if (component) component->Loaded();
}
