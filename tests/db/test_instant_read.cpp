// Reading a record in place: field reads see another record of the view
// without the data set moving or telling its links.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

namespace {

class InstantReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        DefineSample(Ds);
        Ds.Open();
        FillNumbered(Ds, 5);
        Ds.SetRecNo(2);
    }
    String Name() const { return Ds.FieldByName("name")->AsString(); }
    TMemDataSet Ds{nullptr};
};

TEST_F(InstantReadTest, ReadsNestAndLeaveThePositionAlone) {
    EXPECT_EQ(Ds.InstantReadPos(), 1);
    Ds.BeginInstantRead(3);
    EXPECT_EQ(Name(), "n4");
    EXPECT_EQ(Ds.InstantReadPos(), 3);
    Ds.BeginInstantRead(0);
    EXPECT_EQ(Name(), "n1");
    Ds.EndInstantRead();
    EXPECT_EQ(Name(), "n4");
    Ds.EndInstantRead();
    EXPECT_EQ(Name(), "n2");
    EXPECT_EQ(Ds.RecNo(), 2);
    // A place without a record reads Null; one leave too many does nothing.
    Ds.BeginInstantRead(99);
    EXPECT_TRUE(Ds.FieldByName("name")->IsNull());
    Ds.EndInstantRead();
    Ds.EndInstantRead();
    EXPECT_EQ(Name(), "n2");
}

TEST_F(InstantReadTest, TheEditedRecordReadsItsEditsAndClosingEndsReads) {
    Ds.Edit();
    Ds.FieldByName("name")->SetAsString("changed");
    Ds.BeginInstantRead(1);  // the record being edited
    EXPECT_EQ(Name(), "changed");
    Ds.BeginInstantRead(4);
    EXPECT_EQ(Name(), "n5");
    Ds.EndInstantRead();
    Ds.EndInstantRead();
    Ds.Cancel();
    Ds.BeginInstantRead(4);
    Ds.Close();
    Ds.Open();
    FillNumbered(Ds, 2);
    EXPECT_EQ(Name(), "n1");  // no read left over from before
}

}  // namespace
