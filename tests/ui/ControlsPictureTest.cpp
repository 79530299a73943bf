// A form with the list, edit, button and range controls, saved as a picture.

#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Builds one dialog by code with the controls at fixed pixel places, shows it, checks a few
// results of the layout and then saves it as a picture if a folder for pictures is set. Put makes
// most of the controls: the form becomes the owner, the given parent holds the control, and the
// bounds are set last. Contents go in before an item is chosen from them. The layout checks come
// before the picture, so they run with or without a folder.
template <class T>
T* Put(TForm* f, TWinControl* parent, int l, int t, int w, int h) {
    auto* c = new T(f);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

TEST(ControlsPictureTest, ControlsFormPicture) {
    TForm form(nullptr);
    form.SetBorderStyle(bsDialog);
    form.SetClientWidth(520);
    form.SetClientHeight(330);
    form.SetCaption(QStringLiteral("Элементы управления"));

    TImageList images(&form);
    images.SetSize(16, 16);
    const Qt::GlobalColor colors[] = {Qt::darkGreen, Qt::darkRed, Qt::darkBlue};
    for (Qt::GlobalColor col : colors) {
        QImage img(16, 16, QImage::Format_ARGB32);
        // A new QImage of a given size has undefined pixels, so it is cleared before the disc is
        // drawn on it.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setBrush(QColor(col));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 12, 12);
        images.AddImage(img);
    }
    auto* bar = new TToolBar(&form);
    bar->SetParent(&form);
    bar->SetImages(&images);
    const TToolButtonStyle styles[] = {tbsButton, tbsButton, tbsSeparator, tbsCheck};
    // Counts only the buttons that show an image. The separator takes none, so the two plain
    // buttons get 0 and 1 and the check button gets 2, one for each colour above.
    int image = 0;
    for (TToolButtonStyle st : styles) {
        auto* b = new TToolButton(&form);
        b->SetParent(bar);
        b->SetStyle(st);
        if (st != tbsSeparator) b->SetImageIndex(image++);
        if (st == tbsCheck) b->SetDown(true);
    }

    auto* memo = Put<TMemo>(&form, &form, 8, 40, 160, 70);
    memo->Lines()->Add(QStringLiteral("Поверка магазина"));
    memo->Lines()->Add(QStringLiteral("сопротивлений Р4831"));
    memo->Lines()->Add(QStringLiteral("декада ×1000 Ом"));

    auto* mask = Put<TMaskEdit>(&form, &form, 8, 118, 100, 21);
    mask->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    mask->SetText(QStringLiteral("12.12.2026"));

    auto* combo = Put<TComboBox>(&form, &form, 8, 147, 160, 21);
    for (const char* s : {"COM1", "COM2", "USB"}) combo->Items()->Add(QString::fromUtf8(s));
    combo->SetStyle(csDropDownList);
    combo->SetItemIndex(1);

    auto* list = Put<TListBox>(&form, &form, 8, 176, 160, 84);
    // The values run from 100.01 to 100.08, always with two decimals. Index 2, chosen below, is
    // the row for reading 3 with 100.03.
    for (int i = 1; i <= 8; ++i) list->Items()->Add(QStringLiteral("Отсчёт %1: %2 Ом").arg(i).arg(100 + i * 0.01, 0, 'f', 2));
    list->SetItemIndex(2);

    auto* group = Put<TRadioGroup>(&form, &form, 180, 40, 134, 80);
    group->SetCaption(QStringLiteral("Ток"));
    group->SetColumns(2);
    for (const char* s : {"1 мА", "10 мА", "100 мА", "1 А"}) group->Items()->Add(QString::fromUtf8(s));
    group->SetItemIndex(1);

    TBitmap glyph(16, 16);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    glyph.Canvas()->FillRect(TRect(0, 0, 16, 16));
    glyph.Canvas()->Brush()->SetColor(clNavy);
    // An 8 by 8 navy square in the middle, leaving a white border of 4 pixels on each side.
    glyph.Canvas()->FillRect(TRect(4, 4, 12, 12));
    for (int i = 0; i < 3; ++i) {
        // A step of 25 for a width of 23 leaves 2 pixels between the buttons: they start at 180,
        // 205 and 230. The shared group index ties them together, and the middle one is down.
        auto* sb = Put<TSpeedButton>(&form, &form, 180 + i * 25, 128, 23, 22);
        sb->SetGroupIndex(1);
        sb->SetGlyph(&glyph);
        if (i == 1) sb->SetDown(true);
    }
    auto* flat = Put<TSpeedButton>(&form, &form, 258, 128, 56, 22);
    flat->SetCaption(QStringLiteral("Плоская"));
    flat->SetFlat(true);

    auto* track = Put<TTrackBar>(&form, &form, 180, 158, 134, 32);
    track->SetMax(10);
    track->SetPosition(4);

    auto* edit = Put<TEdit>(&form, &form, 180, 198, 80, 21);
    // The place 0, 0 is only a start: associating it with the edit moves it to the edit's right
    // side, at 180 + 80 = 260, which is checked below.
    auto* ud = Put<TUpDown>(&form, &form, 0, 0, 17, 21);
    ud->SetMax(1000);
    ud->SetPosition(250);
    ud->SetAssociate(edit);

    auto* scroll = Put<TScrollBar>(&form, &form, 180, 228, 134, 17);
    scroll->SetParams(30, 0, 100);

    auto* cal = Put<TMonthCalendar>(&form, &form, 322, 40, 191, 184);
    cal->SetDate(EncodeDate(2026, 12, 12));

    auto* ok = Put<TBitBtn>(&form, &form, 352, 296, 75, 25);
    ok->SetKind(bkOK);
    // The second button starts 10 pixels after the first ends (352 + 75 + 10 = 437) and ends at
    // 512, 8 pixels short of the form's right edge.
    auto* cancel = Put<TBitBtn>(&form, &form, 437, 296, 75, 25);
    cancel->SetKind(bkCancel);

    form.Show();
    EXPECT_EQ(form.ClientWidth(), 520);
    // The bar was never given bounds, so its top and its full width come from its own alignment.
    EXPECT_EQ(bar->Top(), 0);
    EXPECT_EQ(bar->Width(), 520);
    EXPECT_EQ(ud->Left(), edit->Left() + edit->Width());
    EXPECT_TRUE(list->ScrollBarVisible(SB_VERT));  // eight rows, six shown
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) {
        EXPECT_FALSE(SaveWindowPicture(&form, folder, QStringLiteral("ui_controls")).isEmpty());
    }
}

}  // namespace
