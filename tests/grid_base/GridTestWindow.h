#pragma once
// A shown form holding one test grid of known geometry: without a frame and
// without scroll bars (unless asked), so widget pixels are client pixels.

#include "GridTestGrid.h"

#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QWidget>

class TGridWindowTest : public ::testing::Test {
protected:
    // Columns of ColW and rows of RowH pixels (lines of 1 pixel between).
    void MakeGrid(int ClientW, int ClientH, int Cols, int Rows, int ColW, int RowH, bool Bars = false) {
        Form = new TForm(nullptr);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(100, 100, ClientW + 40, ClientH + 40);
        Grid = new TTestGrid(Form);
        Grid->SetBorderStyle(bsNone);
        if (!Bars) Grid->SetScrollBars(ssNone);
        Grid->SetParent(Form);
        Grid->SetBounds(0, 0, ClientW, ClientH);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        for (int i = 0; i < Cols; ++i) Grid->SetColWidths(i, ColW);
        for (int i = 0; i < Rows; ++i) Grid->SetRowHeights(i, RowH);
        Form->Show();
        // The window gave its grid the focus as it showed; the tests give
        // it the focus themselves (Focus) where they want it.
        Form->SetActiveControl(nullptr);
        TestHooks::ProcessEvents();
    }
    void TearDown() override {
        delete Form;
        Form = nullptr;
        TestHooks::ProcessEvents();
    }
    void Focus() {
        Grid->SetFocus();
        TestHooks::ProcessEvents();
    }
    // Reads the grid's pixels from one whole paint (the recorded cells are
    // those of that paint).
    QImage Picture() {
        TestHooks::ProcessEvents();
        Grid->Painted.clear();
        return Grid->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static TColor At(const QImage& img, int x, int y) {
        const QRgb p = img.pixel(x, y);
        return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
    }
    void Snapshot(const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) TestHooks::SaveWindowPicture(Grid, folder, Name);
    }
    TForm* Form = nullptr;
    TTestGrid* Grid = nullptr;
};
