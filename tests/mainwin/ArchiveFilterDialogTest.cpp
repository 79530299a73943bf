// The archive window as the program itself makes it: the "(Условие...)"
// entry of a filter cell's list opens the user filter window, and the
// condition chosen there filters the archive. This program links exactly
// what the program links and names nothing of the filter window itself, so
// it finds the window only when the program would.
#include "app/ProgramWindows.h"
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "controls/DBCtrlsLx.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "platform/usb/FTD2XX.h"
#include "platform/usb/SimUsb.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace TestHooks;

class ArchiveFilterDialog : public ::testing::Test {
protected:
    TOwnProgramFolder Home;
    TMessageBoxRecorder Boxes;

    void SetUp() override { FT_SetBackend(std::make_shared<TSimUsbBus>()); }
    void TearDown() override {
        TCustomForm::ModalFormHook = nullptr;
        if (FormMain) {
            bool canClose = false;
            FormMain->FormCloseQuery(FormMain, canClose);
            FormMain->Hide();
            FreeProgramWindows();
            ProcessEvents();
        }
        FT_SetBackend(nullptr);
    }

    void Store(const char* Numb) {
        FormMain->DataBase().ExecSQL(
            QStringLiteral("insert into archive (date1, numb, description, name, Rref, Rx, num_meas, Combo_Res, "
                           "Combo_Current) values ('2024-03-05', ?, 'ООО Ромашка', 'Петров', 100, 100.01, 5, 5, 0)"),
            {Variant(QString::fromLatin1(Numb))});
    }

    // The screen point of a list entry's middle.
    static TPoint EntryOnScreen(TPopupListboxLx* List, int Index) {
        const TRect r = List->ItemRect(Index);
        return List->ClientToScreen(TPoint(r.Left + 40, (r.Top + r.Bottom) / 2));
    }
};

TEST_F(ArchiveFilterDialog, TheConditionEntryOpensTheUserFilterWindow) {
    CreateProgramWindows();
    FormMain->TimerUSBFind->SetEnabled(false);
    Store("11");
    Store("12");
    Store("21");
    FormMain->Show();
    ProcessEvents();
    // The archive's rows are read when its window first shows.
    Click(FormMain->TB_Archive);
    ProcessEvents();
    ASSERT_TRUE(FormArchive->Visible());
    TDBGridLx* grid = FormArchive->DBGridLx;
    ASSERT_EQ(grid->DataSource()->DataSet()->RecordCount(), 3);
    TColumnLx* numb = grid->FindFieldColumn(QStringLiteral("numb"));
    ASSERT_NE(numb, nullptr);

    // The button at the right end of the number's filter cell drops its list.
    const TRect cell = grid->CellRect(grid->DataToGridColumn(numb->Index()), grid->TopDataOffset() - 1);
    Click(grid, TPoint(cell.Right - 5, cell.Top + cell.Height() / 2));
    ProcessEvents();
    TPopupListboxLx* list = grid->STFilterListbox();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Visible());
    int entry = -1;
    for (int i = 0; i < list->Count(); ++i)
        if (list->ItemText(i) == QStringLiteral("(Условие...)")) entry = i;
    ASSERT_GE(entry, 0);
    if (const String folder = SnapshotFolder(); !folder.isEmpty()) {
        // The archive window with the list dropped over it.
        const TPoint at = FormArchive->ClientToScreen(TPoint(0, 0));
        GrabScreen(TRect(at.X, at.Y, at.X + FormArchive->ClientWidth(), at.Y + FormArchive->ClientHeight()))
            .save(folder + QStringLiteral("/archive-filter-list.png"));
    }

    // The window that opens is the user filter window; "начинается с" and
    // "1" keep the protocols whose number begins with 1.
    String caption;
    bool shown = false;
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        caption = f->Caption();
        shown = f->Visible();
        // The window's first operator list, its first value box and its OK.
        TComboBox* ops = nullptr;
        TWinControl* value = nullptr;
        TButton* ok = nullptr;
        for (int i = 0; i < f->ComponentCount(); ++i) {
            TComponent* c = f->Components(i);
            if (!ops) ops = dynamic_cast<TComboBox*>(c);
            if (!value && dynamic_cast<TDBComboBoxLx*>(c)) value = static_cast<TWinControl*>(c);
            if (auto* b = dynamic_cast<TButton*>(c); b && b->Caption() == QStringLiteral("OK")) ok = b;
        }
        ASSERT_TRUE(ops && value && ok);
        ops->SetItemIndex(ops->Items()->IndexOf(QStringLiteral("начинается с")));
        value->SetFocus();
        ProcessEvents();
        TypeText(QStringLiteral("1"));
        Click(ok, TPoint(10, 10));
    };
    ASSERT_TRUE(ClickScreen(EntryOnScreen(list, entry)));
    ProcessEvents();
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, QStringLiteral("Пользовательский фильтр"));
    EXPECT_EQ(numb->STFilter()->ExpressionStr(), QStringLiteral("~1%"));
    // The archive filters at once (its filter is applied on every change).
    TDataSet* rows = grid->DataSource()->DataSet();
    EXPECT_EQ(rows->RecordCount(), 2);
}

}  // namespace
