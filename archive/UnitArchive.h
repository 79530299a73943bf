#pragma once
// The archive window "Архив": the stored protocols in a data grid, the
// deletion of a protocol together with its readings, and the extraction of a
// protocol back into the main window as the current comparison. Made once
// at start-up; the main window's tool button shows it (not modally).
//
// The window knows nothing of the main window: the database comes through
// DataBaseSource and the extraction's taking over of a protocol through
// ExtractTarget, both set by the main window while it lives.

#include "platform/ui/Forms.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TDataBase;
class TDataSet;
class TField;
class TImageList;
class TDBGridLx;
class TMenuItem;
class TPrintDBGridLx;
class TPopupMenu;
class TSqliteQuery;
class TToolBar;
class TToolButton;

class TFormArchive : public TForm {
public:
    explicit TFormArchive(TComponent* AOwner);
    ~TFormArchive() override;

    // The program's open database, or nullptr when there is none.
    static std::function<TDataBase*()> DataBaseSource;
    // Why there is none, in the user's words (the refusal of the file);
    // empty when that is not known.
    static std::function<String()> DataBaseProblem;
    // Takes the protocol of the archive row Protocol with its readings
    // Readings over as the current comparison. Raises Exception with the
    // reason, in the operator's language, when it refuses; a refusal
    // leaves the current comparison as it was.
    static std::function<void(TDataSet* Protocol, TDataSet* Readings)> ExtractTarget;

    TToolBar* ToolBar1 = nullptr;
    TImageList* ImageList1 = nullptr;  // the buttons' pictures
    TToolButton* TB_Exit = nullptr;         // "Закрыть"
    TToolButton* TB_Print = nullptr;        // "Распечатать выделенное", hidden
    TToolButton* TB_FromArchive = nullptr;  // "Извлечь из архива"
    TToolButton* ToolButton2 = nullptr;     // "Удалить протокол"
    TToolButton* ToolButton1 = nullptr;     // "Справка", hidden
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* NPrint = nullptr;    // hidden
    TMenuItem* NExtract = nullptr;  // "Извлечь из архива"
    TDBGridLx* DBGridLx = nullptr;
    // Prints the grid (no layout options, margins in centimetres, header and
    // footer in Tahoma).
    TPrintDBGridLx* PrintDBGridLx1 = nullptr;

    // The archive and its readings (the database's), nullptr without one.
    TSqliteQuery* DataSet_Archive() const;
    TSqliteQuery* DataSet_DataArchive() const;

    void FormCreate(TObject* Sender);
    // A cell edit not posted yet is posted before the window goes; a row
    // the archive cannot take keeps the window open with its error.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Shown again, the list is in the order its sort markers show, also
    // for protocols stored while it was hidden.
    void FormShow(TObject* Sender);
    void DataSet_ArchiveBeforeDelete(TDataSet* DataSet);
    void DataSet_ArchiveAfterDelete(TDataSet* DataSet);
    void DataSet_ArchiveCalcFields(TDataSet* DataSet);
    void DataSet_ArchiveRxGetText(TField* Sender, String& Text, bool DisplayText);
    void DBGridLxDblClick(TObject* Sender);
    void NExtractClick(TObject* Sender);
    void ExtractFromArchive();
    void ToolButton2Click(TObject* Sender);
    void TB_ExitClick(TObject* Sender);
    void NPrintClick(TObject* Sender);
    void FormKeyPress(TObject* Sender, WideChar& Key);

    // Deletes the rows, each after its own question, with the list's
    // controls disabled meanwhile; "Нет" ends the run. Whatever happens the
    // controls are enabled again and the list is read afresh.
    void DeleteRows(const std::vector<std::shared_ptr<const std::vector<std::uint8_t>>>& Bookmarks);

    // The record number "RecNoArchive" keeps (0 without a current row).
    int RecNoToKeep() const;

    // The text of a resistance with at most 10 significant digits.
    static String ResistanceText(double Value);

protected:
    void DoShow() override;

private:
    void BuildGrid();
    // The filter row's conditions applied to the list. A condition the data
    // set refuses leaves the list as it was, and the filter row then shows
    // again the conditions the list is filtered by.
    void ApplyListFilter();
    void RestoreAppliedFilter();
    std::map<String, String> FAppliedFilter;  // field name, condition text
    void AttachDataSets(TDataBase* Db);
    // Says, after What (what is not done), why the archive cannot serve:
    // no database, or (Writes) one that cannot be written. False when it can.
    bool CannotServe(const String& What, bool Writes);
    // The list is read when the window first shows, not at the program's
    // start: a large archive costs nothing until it is looked at.
    void OpenList();
    bool FListOpened = false;
    int FKeptRecNo = 0;  // "RecNoArchive" as read at the window's creation
    // The deletion's transaction, from the question's "Да" to the row's
    // own deletion; rolled back when the row's deletion fails.
    bool FDeleting = false;
    void EndDeletion(bool Commit);
};

extern TFormArchive* FormArchive;

