// The main window's tool bar pictures and the buttons of the protocol's
// windows: the verification header and the archive.
#include "app/UnitMain.h"

#include "archive/DataBase.h"
#include "archive/UnitCSMData.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "resources/ToolPictures.h"

#include <QImage>

namespace {

// The pictures' size on a screen of 96 pixels per inch.
constexpr int PictureSize = 16;

// The picture greyed: each pixel's brightness pressed into the upper
// greys, so that dark lines stay darker than the fills around them.
QImage DisabledPicture(const QImage& Picture) {
    QImage out = Picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int g = 0x80 + qGray(c) * 0x68 / 0xFF;
            line[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    return out;
}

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
    // A disabled button shows its own picture in light greys, its shape and
    // inner lines still there to recognise it by (a plain relief of the
    // picture's outline leaves only a grey blob of most of them).
    ImageList2 = new TImageList(this, PictureSize, PictureSize);
    ImageList2->SetName(QStringLiteral("ImageList2"));
    for (int i = 0; i < ImageList1->Count(); ++i) ImageList2->AddImage(DisabledPicture(ImageList1->GetImage(i)));
    ToolBar1->SetDisabledImages(ImageList2);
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
