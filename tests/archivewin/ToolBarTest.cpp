// The main window's tool bar: its buttons in their order with their hints,
// a picture of the program's own on every one (checked on the painted bar),
// both sizes of every picture, and the buttons of the header and the archive.
// The archive window's bar: pictures and hints on its visible buttons.
#include "tests/archivewin/ProgramFixture.h"

#include "archive/UnitArchive.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/StdCtrls.h"
#include "resources/ToolPictures.h"
#include "tests/support/ScopedDesktop.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <vector>

using namespace TestHooks;

namespace {

class ToolBarTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Start();
    }
};

// Pixels of a picture that are not the button's face, and of those the ones
// with a colour of their own (not a shade of grey).
struct TInk {
    int Marked = 0;
    int Coloured = 0;
};

TInk InkIn(const QImage& Image, const QRect& Area, QRgb Face) {
    TInk ink;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.rgb() == (Face | 0xFF000000u)) continue;
            ++ink.Marked;
            if (c.hsvSaturation() > 80) ++ink.Coloured;
        }
    return ink;
}

TEST_F(ToolBarTest, ButtonsStandInTheirOrderWithTheirHints) {
    const struct {
        TToolButton* Button;
        const char* Name;
        const char16_t* Hint;
    } buttons[] = {
        {Main->TB_Compare, "TB_Compare", u"Начать компарирование"},
        {Main->TB_Stop, "TB_Stop", u"Остановить компарирование"},
        {Main->TB_Params, "TB_Params", u"Параметры приборов"},
        {Main->TB_CSMdata, "TB_CSMdata", u"Данные расширенного протокола"},
        {Main->TB_PutInArchive, "TB_PutInArchive", u"Добавить в архив"},
        {Main->TB_Archive, "TB_Archive", u"Открыть архив"},
        {Main->TB_Print, "TB_Print", u""},
        {Main->TB_Test, "TB_Test", u""},
        {Main->TB_Meter, "TB_Meter", u"Режим омметра"},
    };
    ASSERT_EQ(Main->ToolBar1->ButtonCount(), int(std::size(buttons)));
    int right = 0;
    for (int i = 0; i < int(std::size(buttons)); ++i) {
        SCOPED_TRACE(buttons[i].Name);
        EXPECT_EQ(Main->ToolBar1->Buttons(i), buttons[i].Button);
        EXPECT_EQ(buttons[i].Button->Name(), QString::fromLatin1(buttons[i].Name));
        EXPECT_EQ(buttons[i].Button->Hint(), String::fromUtf16(buttons[i].Hint));
        EXPECT_GE(buttons[i].Button->Left(), right);
        right = buttons[i].Button->Left() + buttons[i].Button->Width();
    }
    // The hint of the button under the mouse.
    Main->Show();
    for (const auto& b : buttons) {
        if (!*b.Hint) continue;
        SCOPED_TRACE(b.Name);
        Application->ActivateHint(b.Button->ClientToScreen(TPoint(6, 6)));
        ASSERT_NE(Application->HintWindow(), nullptr);
        EXPECT_EQ(Application->HintWindow()->Caption(), String::fromUtf16(b.Hint));
        EXPECT_TRUE(Application->HintWindow()->View()->isVisible());
        Application->CancelHint();
    }
    Main->Hide();
    // "магазины" after the buttons, inside the bar.
    EXPECT_GE(Main->CB_magazine->Left(), right);
    EXPECT_LE(Main->CB_magazine->Left() + Main->CB_magazine->Width(), Main->ClientWidth());
    EXPECT_GE(Main->CB_magazine->Top(), 0);
    EXPECT_LE(Main->CB_magazine->Top() + Main->CB_magazine->Height(), Main->ToolBar1->Height());
}

// A tool button's hint goes when the mouse leaves the program's windows,
// as it goes when the mouse leaves the button, and shows again when the
// mouse comes back onto the same button, the window read either way.
TEST_F(ToolBarTest, AButtonsHintComesBackWithTheMouseFromOutsideTheProgramInBothDirections) {
    const int pause = Application->HintPause();
    Application->SetHintPause(10);
    const auto shown = [] {
        THintWindow* w = Application->HintWindow();
        return w && w->View() && w->View()->isVisible() && w->Caption() == QStringLiteral("Открыть архив");
    };
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        std::unique_ptr<TRightToLeftAllowed> allowed(rtl ? new TRightToLeftAllowed : nullptr);
        Main->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Main->Show();
        ProcessEvents();
        TToolButton* b = Main->TB_Archive;
        const TPoint at = b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2));
        MoveMouseScreen(at);
        ASSERT_TRUE(WaitFor(shown, 3000));
        // The desktop under the window, where no window of the program is.
        const TPoint desktop(at.X, Main->Top() + Main->Height() + 40);
        ASSERT_EQ(WindowAtScreen(desktop), nullptr);
        MoveMouseScreen(desktop);
        ProcessEvents();
        EXPECT_FALSE(shown()) << "the hint goes with the mouse";
        MoveMouseScreen(at);
        EXPECT_TRUE(WaitFor(shown, 3000)) << "back on the same button, the hint shows again";
        Application->CancelHint();
        Main->Hide();
        Main->SetBiDiMode(bdLeftToRight);
    }
    Application->SetHintPause(pause);
}

// No button stays blank: on the painted bar, every button's picture area
// holds a drawing, a coloured one while the button is enabled.
TEST_F(ToolBarTest, EveryButtonShowsItsPicture) {
    Main->Show();
    ProcessEvents();
    TToolBar* bar = Main->ToolBar1;
    ASSERT_NE(bar->Images(), nullptr);
    EXPECT_EQ(bar->Images()->Width(), 16);
    const QRgb face = QColor(0xC0, 0xC0, 0xC0).rgb();
    auto paintedBar = [&] { return bar->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto pictureArea = [&](TToolButton* b) {
        const int x = b->Left() + (b->Width() - 16) / 2, y = b->Top() + (b->Height() - 16) / 2;
        return QRect(x - 1, y - 1, 18, 18);
    };
    ASSERT_EQ(QColor(paintedBar().pixel(bar->Width() - 2, bar->Height() / 2)).rgb(), face) << "the bar's face";

    // As the program starts: the start and the ohmmeter wait for the links
    // and show their pictures greyed.
    QImage shot = paintedBar();
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        TToolButton* b = bar->Buttons(i);
        SCOPED_TRACE(b->Name().toStdString());
        EXPECT_GE(b->ImageIndex(), 0);
        EXPECT_GE(InkIn(shot, pictureArea(b), face).Marked, 30);
    }
    Snapshot(Main, "main-toolbar");
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) EXPECT_FALSE(SaveWindowPicture(bar, folder, QStringLiteral("main-toolbar-only")).isEmpty());

    for (int i = 0; i < bar->ButtonCount(); ++i) bar->Buttons(i)->SetEnabled(true);
    ProcessEvents();
    shot = paintedBar();
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        TToolButton* b = bar->Buttons(i);
        SCOPED_TRACE(b->Name().toStdString());
        const TInk ink = InkIn(shot, pictureArea(b), face);
        EXPECT_GE(ink.Marked, 60);
        EXPECT_GE(ink.Coloured, 4);
    }
    // Each button shows a picture of its own.
    for (int i = 0; i < bar->ButtonCount(); ++i)
        for (int k = i + 1; k < bar->ButtonCount(); ++k) {
            const QRect a = pictureArea(bar->Buttons(i)), c = pictureArea(bar->Buttons(k));
            EXPECT_NE(shot.copy(a), shot.copy(c)) << i << " " << k;
        }
    Main->Hide();
}

TEST_F(ToolBarTest, EveryPictureComesInBothSizes) {
    for (int size : ToolPictureSizes) {
        TImageList list(nullptr, size, size);
        for (int p = 0; p < tpCount; ++p) {
            const String name = ToolPictureResource(TToolPicture(p), size);
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(list.AddResource(name), p);
            const QImage img = list.GetImage(p);
            ASSERT_EQ(img.size(), QSize(size, size));
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) opaque += qAlpha(img.pixel(x, y)) > 128 ? 1 : 0;
            // A drawing on a clear ground: neither empty nor a filled square.
            EXPECT_GT(opaque, size * size / 5);
            EXPECT_LT(opaque, size * size);
        }
        EXPECT_EQ(list.AddResource(QStringLiteral("toolbar/no-such-picture.png")), -1);
        EXPECT_EQ(list.Count(), tpCount);
    }
}

TEST_F(ToolBarTest, HeaderButtonOpensTheHeaderDialog) {
    int shown = 0;
    TCustomForm::ModalFormHook = [&](TCustomForm* f) {
        if (f == Dialog) ++shown;
        f->Close();
    };
    Main->TB_CSMdata->Click();
    Main->NCSMData->Click();
    TCustomForm::ModalFormHook = nullptr;
    EXPECT_EQ(shown, 2);
    // The archive button has no window to open yet and does nothing.
    Main->TB_Archive->Click();
    EXPECT_EQ(Boxes.Count(), 0);
}

// The archive window's bar: its visible buttons each show a picture of
// their own, coloured, with the hint naming the action and no caption.
TEST_F(ToolBarTest, ArchiveButtonsShowTheirPicturesAndHints) {
    auto* archive = TCustomForm::Create<TFormArchive>(nullptr);
    archive->Show();
    ProcessEvents();
    TToolBar* bar = archive->ToolBar1;
    ASSERT_NE(bar->Images(), nullptr);
    EXPECT_FALSE(bar->ShowCaptions());
    const struct {
        TToolButton* Button;
        const char16_t* Hint;
    } shown[] = {{archive->TB_Exit, u"Закрыть"},
                 {archive->TB_FromArchive, u"Извлечь из архива"},
                 {archive->ToolButton2, u"Удалить протокол"}};
    const QImage shot = bar->Handle()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb face = QColor(0xC0, 0xC0, 0xC0).rgb();
    std::vector<QImage> pictures;
    for (const auto& b : shown) {
        SCOPED_TRACE(String::fromUtf16(b.Hint).toStdString());
        EXPECT_TRUE(b.Button->Visible());
        EXPECT_EQ(b.Button->Hint(), String::fromUtf16(b.Hint));
        EXPECT_GE(b.Button->ImageIndex(), 0);
        const QRect area(b.Button->Left() + (b.Button->Width() - 16) / 2 - 1,
                         b.Button->Top() + (b.Button->Height() - 16) / 2 - 1, 18, 18);
        const TInk ink = InkIn(shot, area, face);
        EXPECT_GE(ink.Marked, 60);
        EXPECT_GE(ink.Coloured, 4);
        for (const QImage& other : pictures) EXPECT_NE(shot.copy(area), other);
        pictures.push_back(shot.copy(area));
        Application->ActivateHint(b.Button->ClientToScreen(TPoint(6, 6)));
        ASSERT_NE(Application->HintWindow(), nullptr);
        EXPECT_EQ(Application->HintWindow()->Caption(), String::fromUtf16(b.Hint));
        Application->CancelHint();
    }
    // The hidden ones have their pictures too, for when they are shown.
    EXPECT_FALSE(archive->TB_Print->Visible());
    EXPECT_FALSE(archive->ToolButton1->Visible());
    EXPECT_GE(archive->TB_Print->ImageIndex(), 0);
    EXPECT_GE(archive->ToolButton1->ImageIndex(), 0);
    const String folder = SnapshotFolder();
    if (!folder.isEmpty()) EXPECT_FALSE(SaveWindowPicture(bar, folder, QStringLiteral("archive-toolbar")).isEmpty());
    delete archive;
}

}  // namespace
