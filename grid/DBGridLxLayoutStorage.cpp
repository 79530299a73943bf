// The column and grid layout kept in a section of a settings file: one
// entry per column under "<grid>.<field>" with nine integers, and the grid's
// row height and row lines under "(Default)". A damaged entry spoils only
// itself: every word that does not read as a number keeps the present value.

#include "grid/DBGridLx.h"

#include "platform/core/IniFiles.h"

#include <exception>
#include <limits>

namespace {

// Bits for the Params masks, in two numberings. A mask for the columns alone uses the first seven
// values. A mask for the whole grid gives 16 to the row height, so the three column flags from 16
// up move one bit higher there. That is why two names here share the value 16.
enum : int {
    RestoreColIndex = 1,
    RestoreColWidths = 2,
    RestoreSortMarker = 4,
    RestoreColVisible = 8,
    RestoreDropDownRows = 16,
    RestoreDropDownWidth = 32,
    RestoreRowPanelPlacement = 64,
    GridRestoreRowHeight = 16
};

// Word N of a stored value (words are separated by runs of commas and
// spaces); a missing word or one that is no 32-bit integer gives Default.
int LayoutWord(const String& Value, int N, int Default) {
    // Words count from 1 here, so the Nth word is the Nth number written by WriteColumnsLayoutTo.
    const String word = ExtractNthWord(N, Value, QStringLiteral(", "));
    if (word.isEmpty()) return Default;
    bool ok = false;
    // Read as 64 bits first so that a number too large for int is noticed instead of wrapped:
    // 3000000000 parses, fails the range test and gives Default.
    const qlonglong v = word.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return Default;
    return int(v);
}

// The settings file strips one pair of equal quotes around a value.
String QuotedForIni(const String& Value) {
    // The size test also keeps front() and back() off an empty string. The added outer pair is the
    // one that gets stripped, so 'a' in single quotes comes back with its own quotes.
    if (Value.size() >= 2 && Value.front() == Value.back() && (Value.front() == u'"' || Value.front() == u'\''))
        return u'"' + Value + u'"';
    return Value;
}

// The key holds no position, so an entry still finds its column after the columns have been
// reordered. Renaming the grid or the field leaves the old entry unmatched.
String ColumnKey(TCustomDBGridLx* Grid, TColumnLx* Column) {
    return Grid->Name() + u'.' + Column->FieldName();
}

// A panel is laid out line by line: a line number beyond this is damage
// that would only cost memory.
constexpr int MaxStoredPanelLines = 1000;

// Restore plan for one column: EndIndex is the position it asks for, SortIndex the sort order to
// set once all entries are read. The column is only pointed to, not owned.
struct TColumnInfo {
    TColumnLx* Column;
    int EndIndex;
    int SortIndex;
};

}  // namespace

// ---------------------------------------------------------------- writing

static void WriteColumnsLayoutTo(TCustomDBGridLx* Grid, TCustomIniFile* Storage, const String& Section,
                                 bool DeleteSection) {
    // Erases the whole section, including entries that do not belong to this grid. Without it,
    // entries of columns that have since been removed stay behind.
    if (DeleteSection) Storage->EraseSection(Section);
    TDBGridColumnsLx* cols = Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i) {
        TColumnLx* c = cols->GetColumn(i);
        // The order of these words is the stored format: ReadColumnsLayoutFrom picks them by
        // number, so a new value may only be appended at the end.
        const String value = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                                 .arg(c->Index())
                                 .arg(c->Width())
                                 .arg(int(c->Title()->SortMarker()))
                                 .arg(c->Visible() ? 1 : 0)
                                 .arg(c->Title()->SortIndex())
                                 .arg(c->DropDownRows())
                                 .arg(c->DropDownWidth())
                                 .arg(c->InRowLinePos())
                                 .arg(c->InRowLineHeight());
        Storage->WriteString(Section, ColumnKey(Grid, c), QuotedForIni(value));
    }
}

static void WriteGridLayoutTo(TCustomDBGridLx* Grid, TCustomIniFile* Storage, const String& Section,
                              bool DeleteSection) {
    // The columns go first because this call may erase the section, which would take an already
    // written "(Default)" entry with it.
    WriteColumnsLayoutTo(Grid, Storage, Section, DeleteSection);
    // Column keys contain a dot and this one does not, so no column can overwrite it.
    Storage->WriteString(Section, QStringLiteral("(Default)"),
                         QStringLiteral("%1,%2").arg(Grid->RowHeight()).arg(Grid->RowLines()));
}

// ---------------------------------------------------------------- reading

static void ReadColumnsLayoutFrom(TCustomDBGridLx* Grid, TCustomIniFile* Storage, const String& Section,
                                  int Params) {
    Grid->LockUpdates();
    const bool autoFit = Grid->AutoFitColWidths();
    struct TFinish {
        TCustomDBGridLx* G;
        bool AutoFit;
        // Destructors are noexcept by default; without noexcept(false) the rethrow below would end
        // the program.
        ~TFinish() noexcept(false) {
            // Also when a storage error passes: the grid is unlocked and laid
            // out; a second error while unwinding must not end the program.
            const bool unwinding = std::uncaught_exceptions() > 0;
            try {
                G->UnlockUpdates();
                if (AutoFit)
                    G->SetAutoFitColWidths(true);
                else
                    G->RequestRelayout();
            } catch (...) {
                // On the normal path the error reaches the caller. During unwinding it is dropped
                // and the first error travels on.
                if (!unwinding) throw;
            }
        }
    } finish{Grid, autoFit};
    // Comes after finish is built, so auto-fit is switched back on whichever way the function is
    // left.
    if (autoFit) Grid->SetAutoFitColWidths(false);
    TDBGridColumnsLx* cols = Grid->Columns();
    std::vector<TColumnInfo> work;
    // A list of pointers in the starting order, since SetIndex below changes what GetColumn(i)
    // returns.
    for (int i = 0; i < cols->Count(); ++i) work.push_back({cols->GetColumn(i), i, 0});
    for (TColumnInfo& w : work) {
        TColumnLx* c = w.Column;
        const String value = Storage->ReadString(Section, ColumnKey(Grid, c), String());
        // A column without an entry keeps its present position as its target and 0 as its sort
        // index.
        if (value.isEmpty()) continue;
        // Not range-checked here: a target outside the column count matches no position in the
        // last loop, so it triggers no move.
        w.EndIndex = LayoutWord(value, 1, c->Index());
        if (Params & RestoreColWidths) {
            const int width = LayoutWord(value, 2, c->Width());
            // A width out of range is ignored, not clamped to the nearest limit.
            if (width >= 0 && width <= TCustomDBGridLx::MaxStoredExtent) c->SetWidth(width);
        }
        if (Params & RestoreSortMarker) {
            const int marker = LayoutWord(value, 3, int(c->Title()->SortMarker()));
            // The range test must precede the cast, so that no value outside the enumeration's
            // limits reaches the title.
            if (marker >= smNoneLx && marker <= smUpLx) c->Title()->SetSortMarker(TSortMarkerLx(marker));
        }
        if (Params & RestoreColVisible) {
            const int visible = LayoutWord(value, 4, c->Visible() ? 1 : 0);
            if (visible == 0 || visible == 1) c->SetVisible(visible == 1);
        }
        // A missing, damaged or negative word gives 0 here, not the present sort index.
        if (Params & RestoreSortMarker) w.SortIndex = std::max(0, LayoutWord(value, 5, 0));
        if (Params & RestoreDropDownRows) {
            const int rows = LayoutWord(value, 6, c->DropDownRows());
            if (rows >= 0 && rows <= TCustomDBGridLx::MaxStoredExtent) c->SetDropDownRows(rows);
        }
        if (Params & RestoreDropDownWidth) {
            const int width = LayoutWord(value, 7, c->DropDownWidth());
            // Unlike the column width, -1 is accepted here as well.
            if (width >= -1 && width <= TCustomDBGridLx::MaxStoredExtent) c->SetDropDownWidth(width);
        }
        if (Params & RestoreRowPanelPlacement) {
            // A layout written before the panel lines were kept has seven
            // words: the missing ones leave the present placement.
            const int pos = LayoutWord(value, 8, c->InRowLinePos());
            const int lines = LayoutWord(value, 9, c->InRowLineHeight());
            // Position and height are checked separately: positions run from 0 to 999, heights
            // from 1 to 1000, and one may be taken while the other is refused.
            if (pos >= 0 && pos < MaxStoredPanelLines) c->SetInRowLinePos(pos);
            if (lines >= 1 && lines <= MaxStoredPanelLines) c->SetInRowLineHeight(lines);
        }
    }
    // A second pass, so every marker is already set when the first sort index is written.
    if (Params & RestoreSortMarker)
        for (const TColumnInfo& w : work) w.Column->Title()->SetSortIndex(w.SortIndex);
    if (Params & RestoreColIndex) {
        std::vector<bool> used(work.size(), false);
        // Fills the positions from left to right. With columns A, B, C asking for 2, 0, 1, the
        // passes move B to 0, C to 1 and A to 2, giving B, C, A. If two columns ask for the same
        // position, the earlier one in the starting order gets it and the other is not moved by
        // its own request.
        for (int p = 0; p < int(work.size()); ++p)
            for (std::size_t k = 0; k < work.size(); ++k)
                if (!used[k] && work[k].EndIndex == p) {
                    used[k] = true;
                    work[k].Column->SetIndex(p);
                    break;
                }
    }
}

static void ReadGridLayoutFrom(TCustomDBGridLx* Grid, TCustomIniFile* Storage, const String& Section, int Params) {
    // Translates the grid mask into the column mask: the low four bits agree, and 32, 64, 128
    // become 16, 32, 64. For example 48 (16 + 32) gives 16, drop-down rows; the row height bit
    // shifts down to 8 and is masked off, so it does not switch on visibility.
    const int colParams = (Params & 15) | ((Params >> 1) & (16 | 32 | 64));
    ReadColumnsLayoutFrom(Grid, Storage, Section, colParams);
    const String value = Storage->ReadString(Section, QStringLiteral("(Default)"), String());
    if (Params & GridRestoreRowHeight) {
        // The fallback is 0 here, not the present value: a missing entry, a damaged word or a
        // number out of range sets that property to 0.
        const int height = LayoutWord(value, 1, 0), lines = LayoutWord(value, 2, 0);
        Grid->SetRowHeight(height >= 0 && height <= TCustomDBGridLx::MaxStoredExtent ? height : 0);
        Grid->SetRowLines(lines >= 0 && lines <= TCustomDBGridLx::MaxStoredExtent ? lines : 0);
    }
}

// ---------------------------------------------------------------- the grid's operations

void TCustomDBGridLx::SaveColumnsLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection) {
    TIniFile ini(IniFileName);
    WriteColumnsLayoutTo(this, &ini, Section, DeleteSection);
}

// RestoreParams uses the column numbering, in which 16 means drop-down rows.
void TCustomDBGridLx::RestoreColumnsLayoutIni(const String& IniFileName, const String& Section, int RestoreParams) {
    TIniFile ini(IniFileName);
    ReadColumnsLayoutFrom(this, &ini, Section, RestoreParams);
}

// The caller keeps ownership of the storage, which must not be null. The section is not erased, so
// other entries in it survive.
void TCustomDBGridLx::SaveColumnsLayout(TCustomIniFile* ACustIni, const String& Section) {
    WriteColumnsLayoutTo(this, ACustIni, Section, false);
}

void TCustomDBGridLx::RestoreColumnsLayout(TCustomIniFile* ACustIni, const String& Section, int RestoreParams) {
    ReadColumnsLayoutFrom(this, ACustIni, Section, RestoreParams);
}

void TCustomDBGridLx::SaveGridLayoutIni(const String& IniFileName, const String& Section, bool DeleteSection) {
    TIniFile ini(IniFileName);
    WriteGridLayoutTo(this, &ini, Section, DeleteSection);
}

// RestoreParams uses the grid numbering, in which 16 means the row height and lines.
void TCustomDBGridLx::RestoreGridLayoutIni(const String& IniFileName, const String& Section, int RestoreParams) {
    TIniFile ini(IniFileName);
    ReadGridLayoutFrom(this, &ini, Section, RestoreParams);
}

void TCustomDBGridLx::SaveGridLayout(TCustomIniFile* ACustIni, const String& Section) {
    WriteGridLayoutTo(this, ACustIni, Section, false);
}

void TCustomDBGridLx::RestoreGridLayout(TCustomIniFile* ACustIni, const String& Section, int RestoreParams) {
    ReadGridLayoutFrom(this, ACustIni, Section, RestoreParams);
}
