// Image lists, cursors, themes and a sample picture.

#include "tests/gfx/GfxTestUtil.h"
#include "tests/support/TestSupport.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/gfx/Themes.h"

#include <QCursor>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Two 4x4 images side by side: a navy square with a fuchsia (key) border,
// and a white square with a black dot.
std::unique_ptr<TBitmap> Strip() {
    // Two cells of 4 by 4 in one bitmap give the lists something to cut. The caller owns the
    // result.
    auto b = std::make_unique<TBitmap>(8, 4);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect(0, 0, 4, 4));
    c->Brush()->SetColor(clNavy);
    c->FillRect(TRect(1, 1, 3, 3));
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(4, 0, 8, 4));
    // Strip position (5, 1) is (1, 1) within the second image, the offset that the drawing tests
    // rely on.
    c->SetPixels(5, 1, clBlack);
    return b;
}

}  // namespace

TEST(ImageList, AddMaskedCutsAndMakesTheKeyTransparent) {
    TImageList il(nullptr, 4, 4);
    auto strip = Strip();
    // The 8-pixel strip is cut into cells of the list's width, giving two images. The result is
    // the index of the first one added.
    EXPECT_EQ(il.AddMasked(strip.get(), clFuchsia), 0);
    EXPECT_EQ(il.Count(), 2);
    auto b = WhiteBitmap(10, 10);
    b->Canvas()->Brush()->SetColor(clYellow);
    b->Canvas()->FillRect(TRect(0, 0, 10, 10));
    // Image pixel (x, y) lands at (2 + x, 3 + y). The key corner (0, 0) falls on (2, 3), the navy
    // (1, 1) on (3, 4) and the key corner (3, 3) on (5, 6).
    il.Draw(b->Canvas(), 2, 3, 0);
    EXPECT_EQ(Px(*b, 2, 3), clYellow);  // key colour: background shows
    EXPECT_EQ(Px(*b, 3, 4), clNavy);
    EXPECT_EQ(Px(*b, 5, 6), clYellow);
    il.Draw(b->Canvas(), 2, 3, 5);  // a bad index draws nothing
    EXPECT_EQ(Px(*b, 2, 3), clYellow);
    TBitmap got;
    // GetBitmap gives a picture without transparency, so the key pixels come back as the button
    // face colour and not as fuchsia.
    ASSERT_TRUE(il.GetBitmap(0, &got));
    EXPECT_EQ(got.Width(), 4);
    EXPECT_EQ(got.Canvas()->Pixels(0, 0), static_cast<TColor>(ColorToRGB(clBtnFace)));
    EXPECT_EQ(got.Canvas()->Pixels(1, 1), clNavy);
    TBitmap mask;
    // In the mask white stands for transparent and black for opaque.
    ASSERT_TRUE(il.GetMask(0, &mask));
    EXPECT_EQ(mask.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(mask.Canvas()->Pixels(1, 1), clBlack);
    // Deleting removes one image and keeps the other, whereas Clear empties the list. An index
    // outside the list throws here, unlike Draw, which ignores it.
    il.Delete(0);
    EXPECT_EQ(il.Count(), 1);
    il.Clear();
    EXPECT_EQ(il.Count(), 0);
    EXPECT_THROW(il.Delete(3), EInvalidOperation);
}

TEST(ImageList, AddWithMaskBitmap) {
    TImageList il(nullptr, 4, 4);
    auto img = WhiteBitmap(4, 4);
    img->Canvas()->Brush()->SetColor(clRed);
    img->Canvas()->FillRect(TRect(0, 0, 4, 4));
    // The mask starts white, so the right half remains transparent and only columns 0 and 1 of the
    // red image show.
    auto mask = WhiteBitmap(4, 4);
    mask->Canvas()->Brush()->SetColor(clBlack);
    mask->Canvas()->FillRect(TRect(0, 0, 2, 4));  // left half opaque
    EXPECT_EQ(il.Add(img.get(), mask.get()), 0);
    auto b = WhiteBitmap(4, 4);
    il.Draw(b->Canvas(), 0, 0, 0);
    EXPECT_EQ(Px(*b, 1, 1), clRed);
    EXPECT_EQ(Px(*b, 2, 1), clWhite);
    // Changing the size clears the list.
    il.SetWidth(8);
    EXPECT_EQ(il.Count(), 0);
}

TEST(ImageList, DisabledIsEmbossedAndSelectedIsBlended) {
    TImageList il(nullptr, 4, 4);
    auto strip = Strip();
    il.AddMasked(strip.get(), clFuchsia);
    auto rgb = [](TColor c) { return static_cast<TColor>(ColorToRGB(c)); };
    auto b = WhiteBitmap(10, 10);
    b->Canvas()->Brush()->SetColor(clBtnFace);
    b->Canvas()->FillRect(TRect(0, 0, 10, 10));
    // The last argument turns the enabled look off. The 2 by 2 navy square is drawn in shadow at
    // 1..2, and its highlight copy, moved by one pixel, shows at (3, 3).
    il.Draw(b->Canvas(), 0, 0, 0, false);
    EXPECT_EQ(Px(*b, 1, 1), rgb(clBtnShadow));     // the dark square in shadow
    EXPECT_EQ(Px(*b, 3, 3), rgb(clBtnHighlight));  // its highlight one pixel down-right
    EXPECT_EQ(Px(*b, 0, 0), rgb(clBtnFace));
    // The white image's light parts vanish; its black dot is embossed.
    il.Draw(b->Canvas(), 5, 5, 1, false);
    EXPECT_EQ(Px(*b, 5, 5), rgb(clBtnFace));
    EXPECT_EQ(Px(*b, 6, 6), rgb(clBtnShadow));
    // Selected: 50 % towards the highlight colour (navy), mask still applies.
    auto s = WhiteBitmap(10, 10);
    ImageList_DrawEx(&il, 1, s->Canvas(), 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_SELECTED);
    // White mixed half and half with navy: (255 + 0) / 2 rounds to 128 for red and green, and (255
    // + 128) / 2 rounds to 192 for blue.
    const TColorRef mixed = ColorToRGB(Px(*s, 0, 0));
    EXPECT_EQ(GetRValue(mixed), 128);
    EXPECT_EQ(GetGValue(mixed), 128);
    EXPECT_EQ(GetBValue(mixed), 192);
    // ILD_MASK draws the mask instead of the image: the key corner is white at (5, 5) and the
    // opaque square black at (6, 6).
    ImageList_DrawEx(&il, 0, s->Canvas(), 5, 5, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
    EXPECT_EQ(Px(*s, 5, 5), clWhite);
    EXPECT_EQ(Px(*s, 6, 6), clBlack);
    // A background colour fills behind transparent pixels.
    auto k = WhiteBitmap(4, 4);
    ImageList_DrawEx(&il, 0, k->Canvas(), 0, 0, 0, 0, RGB(0, 255, 0), CLR_NONE, ILD_NORMAL);
    EXPECT_EQ(Px(*k, 0, 0), clLime);
}

TEST(Cursors, StandardValuesMapToQtShapes) {
    struct Case { TCursor id; Qt::CursorShape shape; };
    // The last row uses a number for which no cursor is registered, and it must fall back to the
    // arrow.
    const Case cases[] = {
        {crDefault, Qt::ArrowCursor}, {crArrow, Qt::ArrowCursor}, {crNone, Qt::BlankCursor},
        {crIBeam, Qt::IBeamCursor},   {crHSplit, Qt::SplitHCursor}, {crVSplit, Qt::SplitVCursor},
        {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeWE, Qt::SizeHorCursor},
        {crSizeNS, Qt::SizeVerCursor}, {crHourGlass, Qt::WaitCursor}, {crHandPoint, Qt::PointingHandCursor},
        {crSizeAll, Qt::SizeAllCursor}, {crNo, Qt::ForbiddenCursor}, {7, Qt::ArrowCursor},
    };
    for (const Case& k : cases) EXPECT_EQ(CursorToQCursor(k.id).shape(), k.shape) << k.id;
    EXPECT_EQ(crSize, crSizeAll);
}

TEST(Cursors, OwnCursorsRegisterById) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::black);
    const HCURSOR h = CreateCursorFromImage(img, TPoint(3, 4));
    // 0 is the value for "no cursor", so a handle must differ from it. A null image and an unknown
    // resource name give 0 below.
    ASSERT_NE(h, 0);
    const TCursor crMine = 5;
    // Registering links the id to the handle. CursorToQCursor then finds the bitmap cursor with
    // its hot spot.
    SetScreenCursor(crMine, h);
    EXPECT_EQ(GetScreenCursor(crMine), h);
    const QCursor q = CursorToQCursor(crMine);
    EXPECT_EQ(q.shape(), Qt::BitmapCursor);
    EXPECT_EQ(q.hotSpot(), QPoint(3, 4));
    // Setting 0 removes the entry, after which the id maps to the arrow again. The table outlives
    // the test, so this also cleans up.
    SetScreenCursor(crMine, 0);
    EXPECT_EQ(CursorToQCursor(crMine).shape(), Qt::ArrowCursor);
    EXPECT_EQ(LoadCursorFromResource(QStringLiteral("NO_SUCH_CURSOR")), 0);
    EXPECT_EQ(CreateCursorFromImage(QImage(), TPoint()), 0);
}

TEST(Themes, OffByDefaultAndDrawsWhenOn) {
    // Both functions return the same shared object, so switching it on here would be visible to
    // every other user.
    TCustomStyleServices* s = StyleServices();
    EXPECT_EQ(s, ThemeServices());
    EXPECT_FALSE(s->Enabled());
    // While themes are off there is no style colour, shown by clNone, and system colours pass
    // through unchanged.
    EXPECT_EQ(s->GetStyleColor(scWindow), clNone);
    EXPECT_EQ(s->GetSystemColor(clBtnFace), clBtnFace);
    s->SetEnabled(true);
    EXPECT_TRUE(s->Enabled());
    auto b = WhiteBitmap(30, 30);
    ASSERT_TRUE(s->DrawElement(b->Canvas(), s->GetElementDetails(tbPushButtonNormal), TRect(0, 0, 30, 20)));
    EXPECT_GT(InkCount(*b, TRect(0, 0, 30, 20)), 0);
    // The button was given only rows 0 to 19, so the ten rows below must stay blank.
    EXPECT_EQ(InkCount(*b, TRect(0, 20, 30, 30)), 0);
    auto c = WhiteBitmap(13, 13);
    ASSERT_TRUE(s->DrawElement(c->Canvas(), s->GetElementDetails(tbCheckBoxCheckedNormal), TRect(0, 0, 13, 13)));
    EXPECT_GT(InkCount(*c, TRect(0, 0, 13, 13)), 0);
    TSize sz;
    EXPECT_TRUE(s->GetElementSize(c->Canvas(), s->GetElementDetails(tbCheckBoxUncheckedNormal), sz));
    EXPECT_EQ(sz, TSize(13, 13));
    // The button's border takes two pixels per side: 20 by 10 leaves (2, 2) to (18, 8).
    EXPECT_EQ(s->ContentRect(c->Canvas(), s->GetElementDetails(tbPushButtonNormal), TRect(0, 0, 20, 10)),
              TRect(2, 2, 18, 8));
    // Restores the default, as the shared object keeps its state after this test.
    s->SetEnabled(false);
}

// A small classic picture, for the eye: edges, a button, check boxes, arrows,
// text with a prefix and an ellipsis, a focus rectangle and image-list icons.
TEST(Sample, ClassicDrawingPicture) {
    auto b = WhiteBitmap(240, 120);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, 240, 120));
    TRect panel(4, 4, 236, 116);
    DrawEdge(c, panel, EDGE_ETCHED, BF_RECT);
    TRect edit(10, 10, 130, 31);
    // BF_ADJUST turns the rectangle into the interior, (12, 12) to (128, 29), so the fill below
    // leaves the edge intact.
    DrawEdge(c, edit, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    c->Brush()->SetColor(clWindow);
    c->FillRect(edit);
    c->Brush()->SetStyle(bsClear);
    // Works on a copy, because the text needs a two-pixel side margin while edit keeps the field's
    // interior.
    TRect text = edit;
    text.Inflate(-2, 0);
    DrawText(c, QStringLiteral("Очень длинный текст в поле"), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    DrawFrameControl(c, TRect(131, 10, 148, 31), DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    TRect button(160, 10, 230, 33);
    DrawFrameControl(c, button, DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawText(c, QStringLiteral("&Отмена"), button, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The focus frame sits 4 pixels inside the button, from (164, 14) to (226, 29), clear of its
    // edge.
    TRect focus = button;
    focus.Inflate(-4, -4);
    c->DrawFocusRect(focus);
    DrawFrameControl(c, TRect(10, 40, 23, 53), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    DrawFrameControl(c, TRect(10, 58, 23, 71), DFC_BUTTON, DFCS_BUTTONCHECK);
    DrawFrameControl(c, TRect(10, 76, 23, 89), DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
    DrawFrameControl(c, TRect(10, 94, 22, 106), DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    c->TextOut(28, 40, QStringLiteral("Отмечено"));
    c->TextOut(28, 58, QStringLiteral("Не отмечено"));
    // Greys only the label of the inactive box. The colour is set back before the next label,
    // since the font belongs to the canvas.
    c->Font()->SetColor(clGrayText);
    c->TextOut(28, 76, QStringLiteral("Недоступно"));
    c->Font()->SetColor(clWindowText);
    c->TextOut(28, 94, QStringLiteral("Выбор"));
    DrawFrameControl(c, TRect(213, 40, 230, 57), DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(c, TRect(213, 57, 230, 74), DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED);
    DrawFrameControl(c, TRect(213, 74, 230, 91), DFC_SCROLL, DFCS_SCROLLRIGHT | DFCS_INACTIVE);
    TImageList il(nullptr, 4, 4);
    auto strip = Strip();
    il.AddMasked(strip.get(), clFuchsia);
    il.Draw(c, 120, 50, 0);
    il.Draw(c, 130, 50, 0, false);
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(100, 70);
    c->LineTo(200, 70);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(clInfoBk);
    c->Rectangle(100, 80, 200, 105);
    // The hint's text must not paint its own background box over the filled rectangle, so the
    // brush is cleared again.
    c->Brush()->SetStyle(bsClear);
    c->TextOut(104, 85, QStringLiteral("Подсказка"));
    EXPECT_GT(InkCount(*b, TRect(0, 0, 240, 120)), 0);
    const String folder = SnapshotFolder();
    // The picture is written only when a folder is set. The name is appended directly, so the
    // folder must end with a separator.
    if (!folder.isEmpty()) b->SaveToFile(folder + QStringLiteral("gfx_sample.png"));
}
