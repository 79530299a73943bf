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
