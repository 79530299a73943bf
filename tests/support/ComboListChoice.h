#pragma once
// A choice in a combo box's list as a person makes it: the list opened with
// Alt+Down on the focused box, then the entry clicked where the list shows it.

#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

inline void ChooseInComboList(TCustomComboBox* Box, int Index) {
    Box->SetFocus();
    TestHooks::PressKey(VK_DOWN, TShiftState{ssAlt});
    ASSERT_TRUE(Box->DroppedDown()) << "the list did not open";
    QAbstractItemView* list = Box->ComboBox()->view();
    const QPoint at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(Index, 0)).center());
    ASSERT_TRUE(TestHooks::ClickScreen(TPoint(at.x(), at.y())));
    TestHooks::ProcessEvents();
}
