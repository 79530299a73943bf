#pragma once
// An editor a grid hosts in its cells, and the grid that hosts it.

#include "platform/ui/Controls.h"

// ================================================================ in-place hosting

// The grid that hosts an editor as its cell editor.
class IInplaceEditHolderLx {
public:
    virtual ~IInplaceEditHolderLx() = default;
    virtual bool EditorCanModify(TWinControl* Editor) = 0;
    // Where (screen) and when the holder last saw a mouse press.
    virtual void GetEditorMouseDownInfo(TPoint& ScreenPos, Cardinal& Time) = 0;
    // Sees every message of the editor first; a non-zero Result stops it.
    virtual void EditorWndProc(TWinControl* Editor, TMessage& Message) = 0;
    virtual void EditorKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;
    virtual void EditorKeyPress(TWinControl* Editor, WideChar& Key) = 0;
    virtual void EditorKeyUp(TWinControl* Editor, Word& Key, TShiftState Shift) = 0;
};

// An editor that a grid can host.
class IInplaceEditLx {
public:
    virtual ~IInplaceEditLx() = default;
    virtual TFont* GetFont() = 0;
    virtual void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) = 0;
    virtual void SetBorderStyle(TBorderStyle Value) = 0;
    virtual void SetFont(TFont* Value) = 0;
    virtual void SetColor(TColor Value) = 0;
    virtual void SetOnKeyPress(const TKeyPressEvent& Value) = 0;
    virtual void SetOnExit(const TNotifyEvent& Value) = 0;
};
