#pragma once
// A grid with its filter row over the fixture's rows, and the ids of the
// records the data set shows.

#include "GridFixture.h"

#include "grid/DBGridLxFilterRow.h"
#include "gridext/LxLibADO.h"

class TGridFilterTest : public TGridTest {
protected:
    void SetUp() override { InitLxLibADO(); }
    TColumnLx* Col(const char* Field) { return Grid->FindFieldColumn(Field); }
    void ShowFilterRow() {
        Grid->STFilter()->SetVisible(true);
        Grid->STFilter()->SetLocal(true);
    }
    // The form's corner with the lists dropped over it (top-level windows
    // of their own, which a picture of the grid leaves out).
    void ScreenSnapshot(const char* Name) {
        const String folder = SnapshotFolder();
        if (folder.isEmpty()) return;
        const TPoint formAt = Form->ClientToScreen(TPoint(0, 0));
        TestHooks::GrabScreen(TRect(formAt.X, formAt.Y, formAt.X + 440, formAt.Y + 300))
            .save(folder + u'/' + QString::fromUtf8(Name) + QStringLiteral(".png"));
    }
    // The ids of the records the data set now shows, joined by ",".
    String Ids() {
        QStringList l;
        Data->First();
        while (!Data->Eof()) {
            l << Data->FieldByName("id")->AsString();
            Data->Next();
        }
        Data->First();
        return l.join(u',');
    }
};
