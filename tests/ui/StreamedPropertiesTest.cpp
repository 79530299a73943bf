// A control's streamed settings survive a write and a read.

#include "platform/core/Filer.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

namespace {

class StreamedPropertiesTest : public TFormFixture {};

TEST_F(StreamedPropertiesTest, AControlReadsBackWhatItWrote) {
    auto* a = new TPanel(Form);
    a->SetParent(Form);
    a->SetBounds(7, 9, 111, 44);
    a->SetHint(QStringLiteral("Подсказка"));
    a->SetShowHint(true);
    a->SetColor(clYellow);
    a->SetEnabled(false);
    a->SetBiDiMode(bdRightToLeftNoAlign);
    TMemoryStream m;
    WritePersistent(&m, a);

    auto* b = new TPanel(Form);
    b->SetParent(Form);
    m.SetPosition(0);
    ReadPersistent(&m, b);
    EXPECT_EQ(b->BoundsRect(), TRect(7, 9, 118, 53));
    EXPECT_EQ(b->Hint(), a->Hint());
    EXPECT_TRUE(b->ShowHint());
    EXPECT_EQ(b->Color(), clYellow);
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(b->BiDiMode(), bdRightToLeftNoAlign);
    EXPECT_FALSE(b->ParentBiDiMode());

    // A control that takes its mode from the parent does not write it.
    auto* c = new TPanel(Form);
    c->SetParent(Form);
    TMemoryStream n;
    WritePersistent(&n, c);
    EXPECT_FALSE(n.ToByteArray().contains("BiDiMode"));
    EXPECT_TRUE(m.ToByteArray().contains("BiDiMode"));
}

}  // namespace
