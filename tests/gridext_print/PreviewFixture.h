#pragma once
// A preview box on a form, with its notices counted and a way to record
// pages of one text each ("Страница 1" ...).

#include "gridext/PrViewLx.h"
#include "platform/gfx/Graphics.h"
#include "tests/support/FormFixture.h"

class TPreviewBoxFixture : public TFormFixture {
protected:
    TPreviewBoxFixture() : TFormFixture(640, 480) {}
    void SetUp() override {
        TFormFixture::SetUp();
        Box = new TPreviewBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(0, 0, 600, 400);
        Box->OnOpenPreviewer = [this](TObject*) { ++Opens; };
        Box->OnPrinterPreviewChanged = [this](TObject*) { ++Changes; };
        P = Box->Printer();
    }
    void RecordPages(int Count) {
        P->BeginDoc();
        for (int i = 1; i <= Count; ++i) {
            if (i > 1) P->NewPage();
            P->Canvas()->TextOut(200, 200, QStringLiteral("Страница %1").arg(i));
        }
        P->EndDoc();
    }
    bool NoPrinters() { return P->Printer()->Printers()->Count() == 0; }
    TRect Panel() const { return Box->DrawPanel()->BoundsRect(); }
    TPreviewBox* Box = nullptr;
    TPrinterPreview* P = nullptr;
    int Opens = 0, Changes = 0;
};
