#pragma once
// The small table and form the grid targets read their layouts against:
// four fields of the kinds a column shows, a few rows, a form to own the grid.

#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"

#include <QApplication>

struct FuzzGridData {
    TMemDataSet* Data = nullptr;
    TForm* Form = nullptr;
    TDataSource* Source = nullptr;
};

inline FuzzGridData MakeFuzzGridData(char* ProgramName, int Rows) {
    static int argc = 1;
    static char* argv[] = {ProgramName, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    FuzzGridData d;
    d.Data = new TMemDataSet(nullptr);
    d.Data->FieldDefs()->Add("id", ftInteger);
    d.Data->FieldDefs()->Add("name", ftWideString, 20);
    d.Data->FieldDefs()->Add("val", ftFloat);
    d.Data->FieldDefs()->Add("flag", ftBoolean);
    d.Data->Open();
    for (int i = 1; i <= Rows; ++i) {
        d.Data->Append();
        d.Data->FieldByName("id")->SetAsInteger(i);
        d.Data->FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
        d.Data->FieldByName("val")->SetAsFloat(i * 1.5);
        d.Data->Post();
    }
    d.Form = new TForm(nullptr);
    d.Form->SetBounds(0, 0, 400, 200);
    d.Source = new TDataSource(d.Form);
    d.Source->SetDataSet(d.Data);
    return d;
}
