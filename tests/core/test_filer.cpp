// Streamed properties: what is written is read back alike; what is not
// stored is not written; damaged streams are refused, not trusted.

#include "platform/core/Filer.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs property streams through small components whose DefineProperties serves both directions:
// each entry pairs a reading lambda with a writing one and a flag saying whether the value is
// stored. The tests write one object to a TMemoryStream, rewind it and read it into another,
// through Written and ReadInto or by hand. A stream is the four bytes LXP1, then properties as a
// length byte, a name and a tagged value, then a zero where the next length would stand. Some
// tests build or spoil these bytes directly, so a change of layout breaks them even when writer
// and reader still agree.
class TItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String Caption;
    void DefineProperties(TFiler* F) override {
        F->DefineProperty("Caption", [this](TReader* r) { Caption = r->ReadString(); },
                          [this](TWriter* w) { w->WriteString(Caption); }, true);
    }
};

// Each property is stored only when it differs from what a new TSample holds, so a default never
// reaches the stream and reading leaves the target's own value in place.
class TSample : public TComponent {
public:
    TSample() : TComponent(nullptr), Items([](TCollection* c) { return new TItem(c); }) {}
    std::int64_t Number = 0;
    double Ratio = 0;
    String Text;
    bool Flag = false;
    std::vector<int> Widths;
    QByteArray Blob;
    std::unique_ptr<TSample> Child;
    TCollection Items;
    // Set by the lambda that reads Number, so it stays false when the stream holds no Number.
    bool SawLoading = false;
    int LoadedCalls = 0;

    void DefineProperties(TFiler* F) override {
        F->DefineProperty("Number", [this](TReader* r) { Number = r->ReadInteger(); SawLoading = ComponentState().Contains(csLoading); },
                          [this](TWriter* w) { w->WriteInteger(Number); }, Number != 0);
        F->DefineProperty("Ratio", [this](TReader* r) { Ratio = r->ReadFloat(); },
                          [this](TWriter* w) { w->WriteFloat(Ratio); }, Ratio != 0);
        F->DefineProperty("Text", [this](TReader* r) { Text = r->ReadString(); },
                          [this](TWriter* w) { w->WriteString(Text); }, !Text.isEmpty());
        F->DefineProperty("Flag", [this](TReader* r) { Flag = r->ReadBoolean(); },
                          [this](TWriter* w) { w->WriteBoolean(Flag); }, Flag);
        F->DefineProperty("Widths",
                          [this](TReader* r) {
                              // Clearing first makes a read replace the old widths instead of
                              // adding to them. The writer passes no count, so the loop runs until
                              // EndOfList.
                              Widths.clear();
                              r->ReadListBegin();
                              while (!r->EndOfList()) Widths.push_back(int(r->ReadInteger()));
                              r->ReadListEnd();
                          },
                          [this](TWriter* w) {
                              w->WriteListBegin();
                              for (int x : Widths) w->WriteInteger(x);
                              w->WriteListEnd();
                          },
                          !Widths.empty());
        F->DefineBinaryProperty("Blob",
                                [this](TStream* s) {
                                    // The stream handed in knows the size; Blob must have it
                                    // before ReadBuffer fills the memory behind data().
                                    Blob.resize(int(s->Size()));
                                    s->ReadBuffer(Blob.data(), Blob.size());
                                },
                                [this](TStream* s) { s->WriteBuffer(Blob.constData(), Blob.size()); }, !Blob.isEmpty());
        F->DefineProperty("Child",
                          [this](TReader* r) {
                              // A Child that exists is read into in place; one is made only when
                              // there is none.
                              if (!Child) Child = std::make_unique<TSample>();
                              r->ReadObject(Child.get());
                          },
                          [this](TWriter* w) { w->WriteObject(Child.get()); }, Child != nullptr);
        F->DefineProperty("Items", [this](TReader* r) { r->ReadCollection(&Items); },
                          [this](TWriter* w) { w->WriteCollection(&Items); }, Items.Count() > 0);
    }
    void Loaded() override {
        ++LoadedCalls;
        TComponent::Loaded();
    }
};

QByteArray Written(TSample& s) {
    TMemoryStream m;
    WritePersistent(&m, &s);
    return m.ToByteArray();
}

void ReadInto(const QByteArray& bytes, TSample& s) {
    TMemoryStream m;
    if (!bytes.isEmpty()) m.WriteBuffer(bytes.constData(), bytes.size());
    // Writing left the position at the end, so without this the reader would find nothing.
    m.SetPosition(0);
    ReadPersistent(&m, &s);
}

}  // namespace

TEST(Filer, WhatIsWrittenIsReadBackAlike) {
    TSample a;
    // Needs more than 32 bits, so a value narrowed on the way would not compare equal. It must
    // also be nonzero, or SawLoading below would never be set.
    a.Number = -1234567890123;
    a.Ratio = 0.1;
    a.Text = QStringLiteral("Rоп, кОм ✓");
    a.Flag = true;
    a.Widths = {64, 0, 17};
    // The length is given because the first byte is zero and would otherwise end the literal.
    a.Blob = QByteArray("\x00\x01\xff", 3);
    a.Child = std::make_unique<TSample>();
    a.Child->Text = QStringLiteral("вложенный");
    static_cast<TItem*>(a.Items.Add())->Caption = "first";
    static_cast<TItem*>(a.Items.Add())->Caption = "second";

    TSample b;
    // Must be gone after the read: the count of 2 below shows that the collection is replaced, not
    // appended to.
    static_cast<TItem*>(b.Items.Add())->Caption = "old";
    ReadInto(Written(a), b);
    EXPECT_EQ(b.Number, a.Number);
    EXPECT_EQ(b.Ratio, a.Ratio);
    EXPECT_EQ(b.Text, a.Text);
    EXPECT_TRUE(b.Flag);
    EXPECT_EQ(b.Widths, a.Widths);
    EXPECT_EQ(b.Blob, a.Blob);
    ASSERT_TRUE(b.Child);
    EXPECT_EQ(b.Child->Text, a.Child->Text);
    ASSERT_EQ(b.Items.Count(), 2);
    EXPECT_EQ(static_cast<TItem*>(b.Items.Items(1))->Caption, "second");
    EXPECT_TRUE(b.SawLoading);
    // Counts the calls for b alone; its Child keeps a counter of its own.
    EXPECT_EQ(b.LoadedCalls, 1);
    EXPECT_FALSE(b.ComponentState().Contains(csLoading));
    // Writing again gives the same bytes.
    EXPECT_EQ(Written(b), Written(a));
}

TEST(Filer, UnstoredPropertiesAreNotWritten) {
    TSample empty;
    // Nothing differs from the defaults, so only the signature and the zero that ends the
    // properties remain: 4 + 1 = 5 bytes.
    EXPECT_EQ(Written(empty), QByteArray("LXP1\0", 5));
    TSample b;
    b.Text = "kept";
    ReadInto(Written(empty), b);
    EXPECT_EQ(b.Text, "kept");
}

// Items whose first stored property has a long name, or that store
// nothing, read back whole, also where nobody reads them and they are skipped.
class TLongNamedItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String Format;
    void DefineProperties(TFiler* F) override {
        F->DefineProperty("DisplayFormatOfTheValue", [this](TReader* r) { Format = r->ReadString(); },
                          [this](TWriter* w) { w->WriteString(Format); }, !Format.isEmpty());
    }
};

// Holds a collection that reading can be told to ignore, followed by a plain string that shows
// whether the reader stopped at the right byte.
class TLongNamedSet : public TComponent {
public:
    TLongNamedSet() : TComponent(nullptr), Items([](TCollection* c) { return new TLongNamedItem(c); }) {}
    TCollection Items;
    String After;
    bool ReadItems = true;
    void DefineProperties(TFiler* F) override {
        // Writing defines Items whatever ReadItems says. Only a TReader with ReadItems false gets
        // no handler, and then has to skip the collection by itself.
        if (ReadItems || !dynamic_cast<TReader*>(F))
            F->DefineProperty("Items", [this](TReader* r) { r->ReadCollection(&Items); },
                              [this](TWriter* w) { w->WriteCollection(&Items); }, true);
        F->DefineProperty("After", [this](TReader* r) { After = r->ReadString(); },
                          [this](TWriter* w) { w->WriteString(After); }, true);
    }
};

TEST(Filer, CollectionItemsReadWhateverTheirFirstNameIsLong) {
    TLongNamedSet a;
    static_cast<TLongNamedItem*>(a.Items.Add())->Format = "0.00";
    // Stands between two items with content, so an item without properties must not be taken for
    // the end of the collection.
    a.Items.Add();  // stores nothing
    static_cast<TLongNamedItem*>(a.Items.Add())->Format = "#,##0";
    a.After = "end";
    TMemoryStream m;
    WritePersistent(&m, &a);
    for (bool readItems : {true, false}) {
        TLongNamedSet b;
        b.ReadItems = readItems;
        // Both passes read the same bytes, so the stream is rewound for each.
        m.SetPosition(0);
        ReadPersistent(&m, &b);
        EXPECT_EQ(b.After, "end");
        if (!readItems) continue;
        ASSERT_EQ(b.Items.Count(), 3);
        EXPECT_EQ(static_cast<TLongNamedItem*>(b.Items.Items(0))->Format, "0.00");
        EXPECT_EQ(static_cast<TLongNamedItem*>(b.Items.Items(1))->Format, "");
        EXPECT_EQ(static_cast<TLongNamedItem*>(b.Items.Items(2))->Format, "#,##0");
    }
}

TEST(Filer, UnknownPropertiesAreSkipped) {
    // A stream from a later version: an extra list property before Text.
    TMemoryStream m;
    m.WriteBuffer("LXP1", 4);
    // Names go straight to m and values through w, so the order in the stream holds only while w
    // keeps no bytes back.
    TWriter w(&m);
    auto name = [&](const char* n) {
        const std::uint8_t len = std::uint8_t(strlen(n));
        m.WriteBuffer(&len, 1);
        m.WriteBuffer(n, len);
    };
    // TSample defines no property of this name, so the reader has to pass over the list with both
    // its values to reach Text.
    name("Later");
    w.WriteListBegin();
    w.WriteString("x");
    w.WriteFloat(2.5);
    w.WriteListEnd();
    name("Text");
    w.WriteString("read");
    const std::uint8_t end = 0;
    m.WriteBuffer(&end, 1);
    TSample b;
    ReadInto(m.ToByteArray(), b);
    EXPECT_EQ(b.Text, "read");
}

TEST(Filer, DamagedStreamsAreRefused) {
    TSample a;
    // Number and Ratio stay zero and are not written, which makes Text the first property; the
    // offsets below depend on that.
    a.Text = "abc";
    a.Blob = "zz";
    const QByteArray good = Written(a);
    QByteArray hugeLength = good;
    // The string's length field follows "LXP1", the name "Text" and the tag.
    const int lenAt = 4 + 1 + 4 + 1;
    // The last of four length bytes, low byte first, is the highest: 3 becomes 0x7F000003, over
    // two thousand million bytes in a stream of a few dozen.
    hugeLength[lenAt + 3] = char(0x7f);
    QByteArray badTag = good;
    // Offset 9 is the tag of Text, just after the signature, the length byte and the four letters.
    badTag[4 + 1 + 4] = char(0x55);
    QByteArray deep("LXP1", 4);
    // Each round adds 7 bytes that open one more Child inside the last, and none is closed. The
    // literal is split because C is a hex digit and would be drawn into the escape.
    for (int i = 0; i < 40; ++i) deep += QByteArray("\x05""Child\x0A", 7);
    const QByteArray cases[] = {QByteArray("XXXX\0", 5), QByteArray("LX"), good.left(good.size() - 3), hugeLength,
                                badTag, deep};
    for (const QByteArray& bytes : cases) {
        TSample b;
        EXPECT_THROW(ReadInto(bytes, b), EReadError) << bytes.toHex().constData();
        // The loading state has to be taken back on the way out of a failed read too.
        EXPECT_FALSE(b.ComponentState().Contains(csLoading));
    }
}

TEST(Filer, AValueOfAnotherKindIsRefused) {
    TMemoryStream m;
    m.WriteBuffer("LXP1\x04Flag", 9);
    TWriter w(&m);
    w.WriteString("yes");
    m.WriteBuffer("\0", 1);
    TSample b;
    EXPECT_THROW(ReadInto(m.ToByteArray(), b), EReadError);
}
