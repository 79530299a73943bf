#pragma once
// The printed protocols without the main window: the database of a program
// folder of the test's own, the boxes answered, and every preview caught
// with its prepared pages.

#include "archive/DataBase.h"
#include "archive/Reports.h"
#include "platform/core/SysUtils.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>


// A preview as the test saw it.
struct TShownReport {
    report::TPreparedReport Prepared;
    String ExportName;
    // The text of the first object of that name, on any page; "<none>" when absent.
    String Text(const String& name) const {
        for (const report::TPage& p : Prepared.Pages)
            if (const report::TPlacedText* t = p.Find(name)) return t->Text();
        return QStringLiteral("<none>");
    }
    bool HasBand(const String& name) const {
        for (const report::TPage& p : Prepared.Pages)
            for (const String& b : p.Bands)
                if (b == name) return true;
        return false;
    }
    int Count(const String& band) const {
        int n = 0;
        for (const report::TPage& p : Prepared.Pages) n += int(std::count(p.Bands.begin(), p.Bands.end(), band));
        return n;
    }
};

class ProtocolTest : public ::testing::Test {
protected:
    TOwnProgramFolder Home;
    TRussianProfile Ru;
    TestHooks::TMessageBoxRecorder Boxes;
    std::unique_ptr<TDataBase> Db;
    std::vector<TShownReport> Shown;
    // Set to save a picture of the first page under this name.
    String Picture;

    void SetUp() override {
        Db = std::make_unique<TDataBase>();
        Db->Open();
        report::TReportPreview::ShowHook = [this](report::TReportPreview& p) {
            Shown.push_back({p.Prepared(), p.ExportName()});
            const String folder = SnapshotFolder();
            if (!Picture.isEmpty() && !folder.isEmpty()) {
                p.Window()->resize(900, 1200);
                p.Window()->show();
                TestHooks::ProcessEvents();
                p.Window()->grab().save(folder + Picture + QStringLiteral(".png"));
                p.Window()->hide();
            }
        };
    }
    void TearDown() override {
        report::TReportPreview::ShowHook = nullptr;
        Db.reset();
    }
};
