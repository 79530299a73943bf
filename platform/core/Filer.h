#pragma once
// Streamed properties: an object's settings written to a stream and read
// back. A class names its properties in DefineProperties (TPersistent):
//
//     void TMyControl::DefineProperties(TFiler* Filer) {
//         TBase::DefineProperties(Filer);
//         Filer->DefineProperty("Caption",
//             [this](TReader* R) { SetCaption(R->ReadString()); },
//             [this](TWriter* W) { W->WriteString(Caption()); },
//             !Caption().isEmpty());                  // stored only when set
//         Filer->DefineBinaryProperty("Picture", readProc, writeProc, HasPicture());
//     }
//
// The writer calls the write procedure of every property whose HasData is
// true; the reader calls the read procedure of the property whose name it
// has just read (names compare without regard to case). A read or write
// procedure handles exactly one value.
//
// The format (all integers little-endian):
//   stream  := "LXP1" body
//   body    := { name value } 0x00           -- a zero-length name ends it
//   name    := length:u8 (1..255) bytes      -- UTF-8
//   value   := tag:u8 payload
//     0x00 null        (none)
//     0x01 list        { value } 0x02        -- 0x02 ends the list
//     0x03 integer     i64
//     0x04 float       f64 (IEEE double)
//     0x05 string      length:u32 bytes      -- UTF-8
//     0x06 false, 0x07 true
//     0x08 binary      length:u32 bytes
//     0x09 collection  { body } 0x02         -- one body per item
//     0x0A object      body                  -- a nested object's properties
//     0x0B date-time   f64 (days since 1899-12-30)
//     0x0C component   class:name  cname  body  { component } 0x02
//                      -- class: its registered class name; cname: length:u8
//                      -- (0..255) bytes, its name (empty: none); body: its
//                      -- properties; then its children, 0x02 ends them
//
// A component stream (WriteComponentStream / ReadComponentStream) is
//   cstream := "LXP1" component
// Its children are what the component's GetChildren reports. Reading one
// back finds each child (the root's component of that name, else what
// OnAncestorNotFound answers, else what OnCreateComponent answers) or makes
// it through the class registry (Classes.h), owned by the root.
//
// A reader refuses a stream without the signature, a length beyond the end
// of the stream, an unknown tag, a class that is not registered and nesting
// deeper than 32 levels with EReadError; it skips the value of a property
// nobody defines, so that a stream written by a later version still loads.
// A component stream is checked whole before anything is read from it, so
// that a damaged one (cut short, a bad tag or length, an unknown class)
// changes nothing; a well-formed stream holding a value of the wrong kind
// for a property is refused where it is met, the properties read before it
// staying set. The components a failed read made are freed again.

#include "platform/core/Classes.h"

#include <cstdint>
#include <functional>
#include <vector>

class TReader;
class TWriter;
class TCollection;

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

enum TValueType : std::uint8_t {
    vaNull = 0x00, vaList = 0x01, vaEndOfList = 0x02, vaInteger = 0x03, vaFloat = 0x04, vaString = 0x05,
    vaFalse = 0x06, vaTrue = 0x07, vaBinary = 0x08, vaCollection = 0x09, vaObject = 0x0A, vaDateTime = 0x0B,
    vaComponent = 0x0C
};

class Variant;

class TFiler : public TObject {
public:
    explicit TFiler(TStream* Stream) : FStream(Stream) {}
    TStream* Stream() const { return FStream; }
    // The object the written one descends from, whose values need not be
    // written again (nullptr: none, every stored value is written).
    TPersistent* Ancestor() const { return FAncestor; }
    void SetAncestor(TPersistent* v) { FAncestor = v; }
    virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                      bool HasData) = 0;
protected:
    TStream* FStream;
    TPersistent* FAncestor = nullptr;
};

class TWriter : public TFiler {
public:
    using TFiler::TFiler;
    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    void WriteInteger(std::int64_t Value);
    void WriteFloat(double Value);
    void WriteString(const String& Value);
    void WriteBoolean(bool Value);
    void WriteNull();
    // A variant of the simple kinds: null, integer, float, string, Boolean,
    // date-time; others are written as their string.
    void WriteVariant(const Variant& Value);
    void WriteListBegin();
    void WriteListEnd();
    // Every item's properties, in order.
    void WriteCollection(TCollection* Value);
    // A nested object's properties as one value.
    void WriteObject(TPersistent* Value);
    // The properties of Instance followed by the end of the body.
    void WriteProperties(TPersistent* Instance);
    // A component value: class, name, properties and children.
    void WriteComponent(TComponent* Component);
    // The component whose stream is written (passed to GetChildren).
    TComponent* Root() const { return FRoot; }
    void SetRoot(TComponent* v) { FRoot = v; }

private:
    void WriteTag(TValueType Tag);
    void WriteName(const String& Name, bool AllowEmpty = false);
    void WriteBytes(const QByteArray& Bytes);
    TComponent* FRoot = nullptr;
};

// Component: in (the one found so far, nullptr), out (the one to read into).
using TCreateComponentEvent =
    std::function<void(TReader* Reader, const TComponentClass* ComponentClass, TComponent*& Component)>;
using TAncestorNotFoundEvent = std::function<void(TReader* Reader, const String& ComponentName,
                                                  const TComponentClass* ComponentClass, TComponent*& Component)>;

class TReader : public TFiler {
public:
    using TFiler::TFiler;
    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // The tag of the next value, without taking it.
    TValueType NextValue();
    // Each read raises EReadError "Invalid property value" when the next
    // value is of another kind (an integer is accepted as a float).
    std::int64_t ReadInteger();
    double ReadFloat();
    String ReadString();
    bool ReadBoolean();
    Variant ReadVariant();
    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList();
    // Replaces the collection's items by the streamed ones.
    void ReadCollection(TCollection* Value);
    // Reads a nested object's properties into Value.
    void ReadObject(TPersistent* Value);
    // Reads a body of properties into Instance.
    void ReadProperties(TPersistent* Instance);
    // Passes over the next value whatever it is.
    void SkipValue();
    // The property being read (for error texts).
    const String& PropName() const { return FPropName; }

    // Reads a component value into Component, or into the child it names
    // (found or made, see the top of this file) when Component is nullptr.
    TComponent* ReadComponent(TComponent* Component);
    // Reads Instance's properties and then its children (what
    // TComponent::ReadComponentState does).
    void ReadComponentData(TComponent* Instance);
    // The component whose stream is read; children are looked up among and
    // made owned by it.
    TComponent* Root() const { return FRoot; }
    // The component whose children are being read.
    TComponent* Parent() const { return FParent; }
    // A child to be made may be answered with an existing component.
    TCreateComponentEvent OnCreateComponent;
    // A named child the root does not own may be answered with a component.
    TAncestorNotFoundEvent OnAncestorNotFound;

private:
    friend TComponent* ReadComponentStream(TStream*, TComponent*, TComponent*);
    void CheckComponent(TComponent* Instance, bool Outermost, bool CheckClasses);
    TComponent* ReadRoot(TComponent* Instance, TComponent* Owner);
    TValueType ReadTag();
    void Expect(TValueType Tag);
    String ReadName();
    QByteArray ReadBytes();
    void Enter();
    String FPropName;
    bool FPropRead = false;
    int FDepth = 0;
    TComponent* FRoot = nullptr;
    TComponent* FOwner = nullptr;
    TComponent* FParent = nullptr;
    std::vector<TComponent*> FMade;     // made by this reader, freed again when it fails
    std::vector<TComponent*> FLoading;  // set loading by this reader, told Loaded at the end
    std::vector<TComponent*> FReading;  // the components being read, outermost first
};

// Writes Instance's streamed properties (signature and body) at the
// stream's position. With an ancestor, the properties that compare with it
// are left out where the classes say so.
void WritePersistent(TStream* Stream, TPersistent* Instance, TPersistent* Ancestor = nullptr);
// Reads them back into Instance. A component is loading meanwhile (csLoading
// from BeginLoad; Loaded at the end, also after a failure).
void ReadPersistent(TStream* Stream, TPersistent* Instance);

// Writes Component with its children as a component stream.
void WriteComponentStream(TStream* Stream, TComponent* Component);
// Reads a component stream into Instance, whose class must be the stream's
// or descend from it; with Instance nullptr the stream's (registered) class
// is made, owned by Owner. Returns the component read. Every component read
// is loading meanwhile and told Loaded at the end, also after a failure.
TComponent* ReadComponentStream(TStream* Stream, TComponent* Instance, TComponent* Owner = nullptr);
