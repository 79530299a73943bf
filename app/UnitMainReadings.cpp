// The main window's readings table: the readings of the comparison (`data`)
// with their deviations, rejected ones in red.
#include "app/UnitMain.h"

#include "archive/DataBase.h"
#include "grid/DBGridLx.h"
#include "platform/db/DB.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Graphics.h"

// Builds the read-only grid, lets ShowReadings point it at a dataset, and redraws the cells of
// rejected rows from the grid's draw event. The three methods meet in DataSource1, so
// BuildReadingsGrid must run before the other two, which dereference it. Columns are bound by
// field name and survive a change of dataset; `miss` has no column and shows only as colour.
void TFormMain::BuildReadingsGrid() {
    DataSource1 = new TDataSource(this);
    DataSource1->SetName(QStringLiteral("DataSource1"));
    DBGridLx = new TDBGridLx(this);
    DBGridLx->SetName(QStringLiteral("DBGridLx"));
    DBGridLx->SetParent(this);
    DBGridLx->SetAlign(alClient);
    DBGridLx->SetReadOnly(true);
    DBGridLx->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                        dgConfirmDelete, dgCancelOnExit});
    DBGridLx->SetTitleLines(4);
    // The readings of a long comparison run past the table's height; its
    // bar stands from the start, so that the window's make-up does not
    // change in the middle of a run.
    DBGridLx->VertScrollBar()->SetVisibleMode(sbAlwaysShowLx);
    DBGridLx->TitleFont()->SetStyle(TFontStyles{fsBold});
    DBGridLx->SetDataSource(DataSource1);
    const struct {
        const char* Field;
        const char16_t* Title;
        int Width;
        bool Formatted;
    } columns[] = {
        {"num", u"№", 20, false},
        {"U20", u"Измеренная относительная разность Z, %", 145, true},
        {"Uizm", u"Случайное отклонение относительной разности ΔZ, %", 136, true},
    };
    for (const auto& d : columns) {
        TColumnLx* c = DBGridLx->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(d.Field));
        c->Title()->SetCaption(String::fromUtf16(d.Title));
        c->Title()->SetAlignment(taCenter);
        c->SetWidth(d.Width);
        // Rounds the display only: a reading of 1234567 is stored as 1.234567 and appears as
        // 1.23457.
        if (d.Formatted) c->SetDisplayFormat(QStringLiteral("0.00000"));
    }
    DBGridLx->OnDrawColumnCell = [this](TObject* s, const TRect& r, int col, TColumnLx* c, TGridDrawState st) {
        DBGridLxDrawColumnCell(s, r, col, c, st.Contains(gdSelected));
    };
}

void TFormMain::ShowReadings(TDataSet* Readings) {
    DataSource1->SetDataSet(Readings);
}

void TFormMain::DBGridLxDrawColumnCell(TObject*, const TRect& Rect, int DataCol, TColumnLx* Column, bool Selected) {
    TDataSet* d = DataSource1->DataSet();
    TField* miss = d ? d->FindField(QStringLiteral("miss")) : nullptr;
    // A missing dataset, a missing field or a null flag counts as not rejected. StoreReading posts
    // false, so rows turn red only once CalcMiss has run.
    if (!miss || miss->IsNull() || !miss->AsBoolean()) return;
    TCanvas* c = DBGridLx->Canvas();
    c->Font()->SetColor(clRed);
    // Selection wins over red, because the highlight text colour replaces the one set just above.
    if (Selected) {
        c->Brush()->SetColor(clHighlight);
        c->Font()->SetColor(clHighlightText);
    }
    // Holds the colour really used, clRed or clHighlightText; cells of kept rows leave it
    // unchanged.
    LastRejectedFontColor = c->Font()->Color();
    TGridDrawState state;
    if (Selected) state.Include(gdSelected);
    DBGridLx->DefaultDrawColumnCell(Rect, DataCol, Column, state);
}
