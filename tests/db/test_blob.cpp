// Binary and picture fields: every byte value survives the round trip
// through a stored record, streams, Null for empty values, and a text
// label in place of the bytes.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

TEST(BlobFields, EveryByteSurvivesStorageAndStreams) {
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.FieldDefs()->Add("b", ftBlob);
    ds.FieldDefs()->Add("g", ftGraphic);
    ds.Open();
    auto* b = dynamic_cast<TBlobField*>(ds.FieldByName("b"));
    auto* g = dynamic_cast<TGraphicField*>(ds.FieldByName("g"));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(b->BlobType(), ftBlob);
    EXPECT_EQ(g->BlobType(), ftGraphic);

    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    all.append(all);  // NULs and high bytes in the middle too
    ds.Append();
    ds.FieldByName("id")->SetAsInteger(1);
    b->SetAsBytes(all);
    TMemoryStream in;
    in.WriteBuffer(all.constData(), all.size());
    g->LoadFromStream(&in);
    ds.Post();
    ds.Append();
    ds.FieldByName("id")->SetAsInteger(2);
    ds.Post();

    ds.First();
    EXPECT_EQ(b->AsBytes(), all);
    EXPECT_EQ(g->AsBytes(), all);
    TMemoryStream out;
    g->SaveToStream(&out);
    EXPECT_EQ(out.ToByteArray(), all);
    // The bytes never show as text.
    EXPECT_EQ(g->DisplayText(), QStringLiteral("(рисунок)"));
    EXPECT_EQ(b->DisplayText(), QStringLiteral("(двоичные данные)"));

    ds.Next();
    EXPECT_TRUE(b->IsNull());
    EXPECT_EQ(b->AsBytes(), QByteArray());
    EXPECT_EQ(b->DisplayText(), QString());
    // Empty bytes are no value; a text is kept as its UTF-8 bytes.
    ds.Edit();
    b->SetAsBytes(QByteArray());
    EXPECT_TRUE(b->IsNull());
    b->SetAsString(QStringLiteral("Ом"));
    EXPECT_EQ(b->AsBytes(), QStringLiteral("Ом").toUtf8());
    ds.Post();
    EXPECT_EQ(b->AsBytes(), QStringLiteral("Ом").toUtf8());
}
