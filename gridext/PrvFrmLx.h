/*
 * Lets the user page through, zoom and print what the preview box holds. The constructor creates
 * the controls and connects their events to the handlers declared here. Commands go from the
 * buttons and the zoom menu to PreviewLx1 or its printer, and the box reports back through
 * PreviewLx1PrinterPreviewChanged, which refreshes the buttons, page text and caption. Timer1 and
 * FPressedButton together repeat page turns while a button is held.
 */
#pragma once
// The print-preview window: a tool bar, the preview box and a status bar
// with the page number. Made once, on first use of the process-wide preview
// printer, and shown when the first page of a job is complete.

#include "gridext/PrViewLx.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

class TImageList;
class TMenuItem;
class TPopupMenu;
class TSplitter;

class TPreviewFormLx : public TForm {
public:
    explicit TPreviewFormLx(TComponent* AOwner);
    ~TPreviewFormLx() override;

    // This and the controls below are created with the form as owner, so the destructor does not
    // delete them.
    TPreviewBox* PreviewLx1;
    TToolBar* tbrMain;
    TToolButton* tbtPrint;
    TToolButton* tbtPrinterSetupDialog;
    TToolButton* tbtScale;
    TToolButton* tbtPrevPage;
    TToolButton* tbtNextPage;
    TToolButton* tbStop;
    TToolButton* tbClose;
    TSplitter* Splitter;
    TPopupMenu* pmnScale;
    // Each zoom item carries its TViewMode as Tag.
    TMenuItem* mni500;
    TMenuItem* mni200;
    TMenuItem* mni150;
    TMenuItem* mni100;
    TMenuItem* mni75;
    TMenuItem* mni50;
    TMenuItem* mni25;
    TMenuItem* mni10;
    TMenuItem* mniWidth;
    TMenuItem* mniFull;
    TImageList* imlMain;
    TStatusBar* stbMain;
    TTimer* Timer1;

    void FormCreate(TObject* Sender);
    void tbtPrintClick(TObject* Sender);
    void tbtPrintDialogClick(TObject* Sender);
    void tbtPrinterSetupDialogClick(TObject* Sender);
    void tbtScaleClick(TObject* Sender);
    void mniScaleClick(TObject* Sender);
    void tbtPrevPageClick(TObject* Sender);
    void tbtNextPageClick(TObject* Sender);
    void tbtPrevPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void tbtPrevPageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void tbtNextPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void tbtNextPageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    void tbStopClick(TObject* Sender);
    void tbCloseClick(TObject* Sender);
    void SplitterCanResize(TObject* Sender, int& NewSize, bool& Accept);
    void PreviewLx1PrinterPreviewChanged(TObject* Sender);
    void PreviewLx1OpenPreviewer(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // The zoom item of a view mode.
    TMenuItem* ScaleItem(TViewMode Mode) const;

private:
    void PressPageButton(TToolButton* Button);
    void ReleasePageButton();
    void MakeImages();
    TToolButton* AddButton(const String& Caption, const String& Hint, int Image);
    // The page button held down by the mouse, null when none is; Timer1Timer turns pages only for
    // this one.
    TToolButton* FPressedButton = nullptr;
    // Set when the user closes the window during a job; the close follows once the job has ended.
    bool FNeedClose = false;
};
