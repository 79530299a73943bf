#pragma once
// The header of the verification protocol, "Данные протокола поверки": the
// organisation, the protocol's number and date, the owner of the measure, the
// verification equipment and conditions, the procedure and the verifier, kept
// in the first row of `csm_data`. Made once at start-up; the main window
// shows it modally.
//
// Every edit goes into the header query's cache, where the storing, the
// extraction and the printing of protocols read and write it; the cache is
// written to the file in one batch when the dialog closes. A write that fails
// keeps the cache (and says so), to be written at the next close.
//
// The dialog knows nothing of the main window: the database it works on
// comes through DataBaseSource, which the main window sets while it lives.

#include "platform/ui/Forms.h"

#include <functional>

class TDataBase;
class TDataSource;
class TDBDateTimeEditLx;
class TDBEditLx;
class TDBNumberEditLx;
class TMemo;
class TSqliteQuery;

class TFormCSMData : public TForm {
public:
    explicit TFormCSMData(TComponent* AOwner);
    ~TFormCSMData() override;

    // The program's open database, or nullptr when there is none.
    static std::function<TDataBase*()> DataBaseSource;

    TDataSource* DataSource = nullptr;
    // In tab order, each bound to the field of its name.
    TDBEditLx* E_NameCSM = nullptr;
    TDBEditLx* E_dep = nullptr;
    TDBEditLx* E_numb = nullptr;
    TDBDateTimeEditLx* DTE_data_protocol = nullptr;
    TDBEditLx* E_description = nullptr;
    TMemo* M_means = nullptr;  // a memo bound to `means` as the edits are to theirs
    TDBNumberEditLx* NE_temp = nullptr;
    TDBNumberEditLx* NE_humidity = nullptr;
    TDBNumberEditLx* NE_pressure = nullptr;
    TDBNumberEditLx* NE_Uac = nullptr;
    TDBEditLx* E_metodika = nullptr;
    TDBEditLx* E_qualification = nullptr;
    TDBEditLx* E_name = nullptr;

    // The header query the dialog shows (the database's ADOQueryCSM), or
    // nullptr without a database.
    TSqliteQuery* ADOQueryCSM() const;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // Writes the cached header changes (an edit still open included) to the
    // file in one batch. On failure the changes stay in the cache and the
    // error is raised.
    void ApplyCache();
    // The current record number of the header query as "RecNoCSM" keeps it;
    // -1 for none.
    int RecNoToKeep() const;
};

extern TFormCSMData* FormCSMData;
