// The main window's tool bar pictures and the buttons of the protocol's
// windows: the verification header and the archive.
#include "app/UnitMain.h"

#include "archive/DataBase.h"
#include "archive/UnitCSMData.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "resources/ToolPictures.h"

namespace {

// The pictures' size on a screen of 96 pixels per inch.
constexpr int PictureSize = 16;

}  // namespace

void TFormMain::BuildToolPictures() {
    ImageList1 = new TImageList(this, PictureSize, PictureSize);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    const struct {
        TToolButton* Button;
        TToolPicture Picture;
    } pictures[] = {
        {TB_Compare, tpStart},       {TB_Stop, tpStop},      {TB_Params, tpParams},
        {TB_CSMdata, tpProtocolHeader}, {TB_PutInArchive, tpPutInArchive}, {TB_Archive, tpArchive},
        {TB_Print, tpPrint},         {TB_Test, tpExchangeTest}, {TB_Meter, tpOhmmeter},
    };
    // The buttons show their pictures only; what each does is its hint.
    ToolBar1->SetShowHint(true);
    for (const auto& p : pictures) {
        p.Button->SetImageIndex(ImageList1->AddResource(ToolPictureResource(p.Picture, PictureSize)));
        p.Button->SetParentShowHint(true);
    }
    ToolBar1->SetImages(ImageList1);
    // The check box stands after the last button, centred on the row.
    const TToolButton* last = TB_Meter;
    constexpr int boxHeight = 17;
    CB_magazine->SetBounds(last->Left() + last->Width() + 8, last->Top() + (last->Height() - boxHeight) / 2, 80,
                           boxHeight);
}

void TFormMain::HookHeaderDialog(bool On) {
    if (!On) {
        TFormCSMData::DataBaseSource = nullptr;
        return;
    }
    // The database this window opened at its start; none when that failed
    // (the start has said why).
    TFormCSMData::DataBaseSource = [this]() -> TDataBase* {
        return FDataBase && FDataBase->Connected() ? FDataBase : nullptr;
    };
}

void TFormMain::NCSMdataClick(TObject*) {
    if (FormCSMData) FormCSMData->ShowModal();
}

void TFormMain::TB_ArchiveClick(TObject*) {
    // The archive window is shown here once it is built.
}
