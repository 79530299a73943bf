#pragma once
// Shared pieces of the data layer tests: a filled in-memory data set and a
// data link that writes down what it is told.

#include "platform/db/MemDataSet.h"

#include <string>
#include <vector>

// Rows: id (auto-number), name TEXT(20), val REAL, flag BOOLEAN, d DATETIME.
inline void DefineSample(TMemDataSet& ds) {
    ds.FieldDefs()->Add("id", ftAutoInc);
    ds.FieldDefs()->Add("name", ftWideString, 20);
    ds.FieldDefs()->Add("val", ftFloat);
    ds.FieldDefs()->Add("flag", ftBoolean);
    ds.FieldDefs()->Add("d", ftDateTime);
}

struct TSampleRow {
    const char* Name;  // nullptr: empty (Null)
    double Val;
    bool Flag;
};

inline void FillSample(TMemDataSet& ds, const std::vector<TSampleRow>& rows) {
    for (const TSampleRow& r : rows) {
        ds.Append();
        if (r.Name) ds.FieldByName("name")->SetAsString(QString::fromUtf8(r.Name));
        ds.FieldByName("val")->SetAsFloat(r.Val);
        ds.FieldByName("flag")->SetAsBoolean(r.Flag);
        ds.Post();
    }
    ds.First();
}

// Ten rows n1..n10 with val = 1..10.
inline void FillNumbered(TMemDataSet& ds, int n = 10) {
    for (int i = 1; i <= n; ++i) {
        ds.Append();
        ds.FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
        ds.FieldByName("val")->SetAsFloat(i);
        ds.Post();
    }
    ds.First();
}

class TRecordingLink : public TDataLink {
public:
    std::vector<std::string>* Log = nullptr;
    std::vector<std::string> Own;
    TRecordingLink() { Log = &Own; }
    void Put(const std::string& s) { Log->push_back(s); }

protected:
    void ActiveChanged() override { Put(Active() ? "active:1" : "active:0"); }
    void EditingChanged() override { Put(Editing() ? "editing:1" : "editing:0"); }
    void DataSetChanged() override { Put("changed"); }
    void DataSetScrolled(int Distance) override { Put("scrolled:" + std::to_string(Distance)); }
    void LayoutChanged() override { Put("layout"); }
    void RecordChanged(TField* Field) override {
        Put(Field ? "record:" + Field->FieldName().toStdString() : std::string("record"));
    }
    void UpdateData() override { Put("update"); }
    void CheckBrowseMode() override { Put("checkbrowse"); }
};

inline std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}
