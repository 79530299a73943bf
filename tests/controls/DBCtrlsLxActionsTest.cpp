// Actions offered to the data-aware edit and check box reach their data
// link: an action that works on a data source runs for the control's one.

#include "controls/DBCtrlsLx.h"

#include "platform/db/MemDataSet.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// An action on data sources, as a "post" or "next record" action would be.
class TSourceAction : public TBasicAction {
public:
    using TBasicAction::TBasicAction;
    bool HandlesTarget(TObject* Target) override { return dynamic_cast<TDataSource*>(Target) != nullptr; }
    void ExecuteTarget(TObject* Target) override { Executed = Target; }
    void UpdateTarget(TObject* Target) override { Updated = Target; }
    TObject* Executed = nullptr;
    TObject* Updated = nullptr;
};

class DBActionsTest : public TFormFixture {
protected:
    void SetUp() override {
        TFormFixture::SetUp();
        DataSet = new TMemDataSet(Form);
        DataSet->FieldDefs()->Add("Name", ftWideString, 20);
        DataSet->FieldDefs()->Add("Flag", ftBoolean);
        DataSet->Open();
        Source = new TDataSource(Form);
        Source->SetDataSet(DataSet);
        Form->Show();
    }
    TMemDataSet* DataSet = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(DBActionsTest, TheFocusedDataControlHandsTheActionToItsLink) {
    auto* edit = new TDBEditLx(Form);
    edit->SetParent(Form);
    edit->SetBounds(10, 10, 120, 21);
    edit->SetDataSource(Source);
    edit->SetDataField("Name");
    auto* box = new TDBCheckBoxLx(Form);
    box->SetParent(Form);
    box->SetBounds(10, 40, 120, 17);
    box->SetDataSource(Source);
    box->SetDataField("Flag");
    for (TWinControl* c : std::initializer_list<TWinControl*>{edit, box}) {
        SCOPED_TRACE(c->ClassName().toStdString());
        c->SetFocus();
        ProcessEvents();
        TSourceAction action(Form);
        EXPECT_TRUE(action.Execute());
        EXPECT_EQ(action.Executed, Source);
        EXPECT_TRUE(action.Update());
        EXPECT_EQ(action.Updated, Source);
        EXPECT_TRUE(c->ExecuteAction(&action)) << "also when offered directly";
    }
    // A control without a data source has nothing to hand on.
    box->SetDataSource(nullptr);
    TSourceAction other(Form);
    EXPECT_FALSE(box->ExecuteAction(&other));
    EXPECT_EQ(other.Executed, nullptr);
}

}  // namespace
