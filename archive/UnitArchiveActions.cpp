// The archive window's actions: deleting protocols with their readings, and
// extracting a protocol into the main window.
#include "archive/UnitArchive.h"

#include "archive/DataBase.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Dialogs.h"

namespace {

// A question of the window with "Да" and "Нет", "Нет" the answer Enter
// gives: it belongs to the window it asks about, which has the keys back
// when it closes, and opens centred on the main window.
bool Confirmed(TCustomForm* Window, const String& Text) {
    TMessageBoxInfo box;
    box.Caption = QStringLiteral("Подтвердите");
    box.Text = Text;
    box.Type = mtConfirmation;
    box.Buttons = {mbYes, mbNo};
    box.ButtonCaptions = {QStringLiteral("Да"), QStringLiteral("Нет")};
    box.DefaultButton = 1;
    // A deletion made while the window is hidden asks over the window at work.
    box.Parent = Window->Showing() ? Window : nullptr;
    box.CentreOn = Application ? Application->MainForm() : nullptr;
    return ShowMessageBox(box) == mrYes;
}

}  // namespace

void TFormArchive::EndDeletion(bool Commit) {
    FDeleting = false;
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    if (!db) return;
    TSqliteConnection* conn = db->Connection();
    if (!Commit) {
        conn->RollbackTrans();
        return;
    }
    try {
        conn->CommitTrans();
    } catch (...) {
        conn->RollbackTrans();
        throw;
    }
}

void TFormArchive::DataSet_ArchiveBeforeDelete(TDataSet* DataSet) {
    // A deletion whose row could not be deleted has been undone by its
    // caller; one left open all the same is undone now.
    if (FDeleting) EndDeletion(false);
    if (!Confirmed(this, QStringLiteral("Удалить данные по выбранному\nпротоколу из архива?"))) Abort();
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    if (!db) Abort();
    // The readings and their protocol go together or not at all: the
    // transaction ends when the row itself has been deleted.
    db->Connection()->BeginTrans();
    FDeleting = true;
    try {
        TSqliteQuery* readings = db->DataSet_DataArchive();
        const Variant id = DataSet->FieldByName(QStringLiteral("id"))->AsVariant();
        // A search for a NULL key would match every reading of the file.
        if (id.IsNull())
            throw EDatabaseError(QStringLiteral("У протокола нет номера записи в архиве; его показания не удалены."));
        // With the list's controls disabled the readings do not follow the
        // row: they are searched among all readings, and follow it again
        // afterwards.
        TDataSource* master = readings->MasterSource();
        readings->SetMasterSource(nullptr);
        try {
            while (readings->Locate(QStringLiteral("id_archive"), id, {})) readings->Delete();
        } catch (...) {
            readings->SetMasterSource(master);
            throw;
        }
        readings->SetMasterSource(master);
    } catch (...) {
        EndDeletion(false);
        throw;
    }
}

void TFormArchive::DataSet_ArchiveAfterDelete(TDataSet*) {
    if (FDeleting) EndDeletion(true);
}

void TFormArchive::DeleteRows(const std::vector<TBookmark>& Bookmarks) {
    TSqliteQuery* archive = DataSet_Archive();
    if (!archive || !archive->Active()) return;
    archive->DisableControls();
    try {
        for (const TBookmark& b : Bookmarks) {
            if (!archive->BookmarkValid(b)) continue;
            archive->GotoBookmark(b);
            try {
                archive->Delete();
            } catch (const EAbort&) {
                break;  // "Нет": the rest stays as well
            } catch (...) {
                // The row itself could not go: its readings come back.
                if (FDeleting) EndDeletion(false);
                throw;
            }
        }
    } catch (...) {
        archive->EnableControls();
        archive->Refresh();
        throw;
    }
    archive->EnableControls();
    archive->Refresh();
}

void TFormArchive::ToolButton2Click(TObject*) {
    if (CannotServe(QStringLiteral("Протокол не удалён."), true)) return;
    TSqliteQuery* archive = DataSet_Archive();
    if (!archive || !archive->Active() || archive->IsEmpty()) return;
    DeleteRows({archive->Bookmark()});
}

void TFormArchive::NExtractClick(TObject*) {
    // Nothing is asked of a user whose answer could not be followed.
    if (CannotServe(QStringLiteral("Протокол не извлечён."), true)) return;
    if (!Confirmed(this, QStringLiteral("Извлечь протокол из архива?\nДанные текущего протокола будут потеряны."))) return;
    try {
        ExtractFromArchive();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        // Refused: the current comparison stays, and so does the window.
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
        return;
    }
    Close();
}

void TFormArchive::ExtractFromArchive() {
    TSqliteQuery* archive = DataSet_Archive();
    if (!archive || !archive->Active() || archive->IsEmpty() || !ExtractTarget) return;
    archive->CheckBrowseMode();
    ExtractTarget(archive, DataSet_DataArchive());
}
