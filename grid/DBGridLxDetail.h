#pragma once
// The container that opens under the grid's current row and holds controls
// of the window that owns the grid.

#include "platform/ui/ExtCtrls.h"

class TCustomDBGridLx;

class TRowDetailPanelControlLx : public TCustomPanel {
public:
    explicit TRowDetailPanelControlLx(TComponent* AOwner);
    bool ParentPopupMenu() const { return FParentPopupMenu; }
    void SetParentPopupMenu(bool v) { FParentPopupMenu = v; }
    using TCustomPanel::BevelInner;
    using TCustomPanel::BevelOuter;
    using TCustomPanel::BevelWidth;
    using TCustomPanel::BorderStyle;
    using TCustomPanel::SetBevelInner;
    using TCustomPanel::SetBevelOuter;
    using TCustomPanel::SetBevelWidth;
    using TCustomPanel::SetBorderStyle;
    // BorderStyle and ParentPopupMenu besides the control's own.
    void DefineProperties(TFiler* Filer) override;
    void DefaultHandler(TMessage& Message) override;
protected:
    // Ctrl+Up in one of the panel's controls gives the focus back to the grid.
    void CMChildKey(TWMKey& Message) override;
private:
    bool FParentPopupMenu = true;
};
