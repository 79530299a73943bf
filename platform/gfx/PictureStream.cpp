// Pictures read from bytes held elsewhere (a blob field, a memory stream).

#include "platform/gfx/Graphics.h"

#include <QByteArray>
#include <QImage>

void TBitmap::LoadFromStream(TStream* Stream) {
    // Everything from the current position to the end is taken; with nothing left, bytes stays
    // empty and is rejected below.
    const std::int64_t left = Stream->Size() - Stream->Position();
    QByteArray bytes;
    if (left > 0) {
        bytes.resize(static_cast<qsizetype>(left));
        Stream->ReadBuffer(bytes.data(), left);
    }
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    FromQImage(img);
}

void TPicture::LoadFromStream(TStream* Stream) {
    // Loading goes into a new bitmap first, so an exception leaves FGraphic and its handler as
    // they were.
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(Stream);
    FGraphic = std::move(b);
    FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}
