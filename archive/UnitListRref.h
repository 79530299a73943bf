#pragma once
// The list of the laboratory's reference measures, "Список Rоп": the
// reference entered on the main window goes into the list, and an entry of
// the list becomes the main window's reference when its value suits the
// chosen range. Made once at start-up; the main window's button shows it
// (not modally). The list itself is the database's reference query, which
// the archive window opens.
//
// The window knows nothing of the main window: what it reads and sets
// there comes through the hooks below, set by the main window while it
// lives.

#include "platform/ui/Forms.h"

#include <functional>

class TButton;
class TDBGridLx;
class TDataBase;
class TSqliteQuery;

// A reference measure as the main window holds it.
struct TReferenceMeasure {
    String Type;
    String Number;
    double Value = 0;  // in the range's display unit
    int Range = 0;     // index of the range chosen
    String RangeText;  // the range as its list shows it
};

class TFormListRref : public TForm {
public:
    explicit TFormListRref(TComponent* AOwner);
    ~TFormListRref() override;

    // The program's open database, or nullptr when there is none.
    static std::function<TDataBase*()> DataBaseSource;
    // The main window's reference and range; false without a main window.
    static std::function<bool(TReferenceMeasure& Reference)> ReferenceSource;
    // Makes Reference (Type, Number, Value) the main window's reference.
    static std::function<void(const TReferenceMeasure& Reference)> ReferenceTarget;

    TButton* B_InTable = nullptr;    // "Rоп в список"
    TButton* B_FromTable = nullptr;  // "из списка в Rоп"
    TButton* B_Add = nullptr;        // "добавить строку"
    TButton* B_Delete = nullptr;     // "удалить строку"
    TDBGridLx* DBGridLxRref = nullptr;

    // The list (the database's reference query), nullptr without one.
    TSqliteQuery* ADOQueryRref() const;

    void FormCreate(TObject* Sender);
    // A row typed in the grid and not left yet is posted before the window
    // goes; one the list cannot take keeps the window open with its error.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void B_InTableClick(TObject* Sender);
    void B_FromTableClick(TObject* Sender);
    void B_AddClick(TObject* Sender);
    void B_DeleteClick(TObject* Sender);

    // The refusal of a value in ohms for a range; empty when it suits.
    static String RangeRefusal(double Ohms, int Range, const String& RangeText);

private:
    // The list, open; nullptr without a database (after saying why, when
    // Say: a button needs the list).
    TSqliteQuery* OpenList(bool Say = true);
};

extern TFormListRref* FormListRref;
