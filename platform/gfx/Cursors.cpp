// The cursor table and cursors from our resources.

#include "platform/gfx/Cursors.h"
#include "platform/gfx/CanvasPrivate.h"

#include <QCursor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <map>
#include <vector>

namespace {

// Keeps one process-wide table of cursors and hands out small integer handles into it. Cursors
// built from images, resources or Qt shapes are appended to the handle list, and screen ids lead
// to these handles either through an explicit registration or through the standard shape for the
// id. The list only grows, so a handle's position never changes. Resource hot spots must be
// registered before the cursor is loaded, because they are fixed into it then.
struct TCursorTable {
    std::vector<QCursor> handles;         // handle n is handles[n - 1]
    std::map<TCursor, HCURSOR> registered;  // screen ids → handles
    QHash<QString, QPoint> hotSpots;
    std::map<int, HCURSOR> standard;        // Qt shape → handle
};

TCursorTable& Table() {
    static TCursorTable t;
    return t;
}

// Returns the size after the append, so the first cursor gets handle 1 and 0 stays free for "no
// cursor".
HCURSOR AddHandle(const QCursor& c) {
    Table().handles.push_back(c);
    return static_cast<HCURSOR>(Table().handles.size());
}

Qt::CursorShape StandardShape(TCursor id, bool& known) {
    known = true;
    switch (id) {
    case crDefault: case crArrow: return Qt::ArrowCursor;
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crMultiDrag: return Qt::DragCopyCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: known = false; return Qt::ArrowCursor;
    }
}

// Creates one handle per shape on first request and reuses it, so repeated lookups don't grow the
// list.
HCURSOR StandardHandle(Qt::CursorShape shape) {
    auto& s = Table().standard;
    auto it = s.find(shape);
    if (it != s.end()) return it->second;
    const HCURSOR h = AddHandle(QCursor(shape));
    s[shape] = h;
    return h;
}

// The hot spot of the first image of a Windows cursor file.
bool CurHotSpot(const QByteArray& data, QPoint& hot) {
    // A 6-byte header and one 16-byte directory entry must be present before any field is read.
    if (data.size() < 6 + 16) return false;
    // Little-endian; the unsigned casts stop bytes above 0x7F from sign-extending. Bytes 0x90 0x01
    // give 400.
    auto u16 = [&](int at) { return static_cast<int>(static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8)); };
    if (u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return false;
    hot = QPoint(u16(6 + 4), u16(6 + 6));
    return true;
}

}  // namespace

HCURSOR CreateCursorFromImage(const QImage& Image, TPoint HotSpot) {
    if (Image.isNull()) return 0;
    return AddHandle(QCursor(QPixmap::fromImage(Image), HotSpot.X, HotSpot.Y));
}

void SetResourceCursorHotSpot(const String& Name, TPoint HotSpot) {
    Table().hotSpots[Name.toUpper()] = QPoint(HotSpot.X, HotSpot.Y);
}

// Tries the candidates in order, moving on when one can't be opened or decoded.
HCURSOR LoadCursorFromResource(const String& Name) {
    const QString base = QStringLiteral(":/") + Name;
    for (const QString& path : {base + QStringLiteral(".cur"), base + QStringLiteral(".png"), base}) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray data = f.readAll();
        QImage img;
        if (!ReadPictureOfKind(img, path, &data)) continue;
        QPoint hot(img.width() / 2, img.height() / 2);
        // A registered hot spot wins, even over the one in a cursor file. Otherwise a failed
        // CurHotSpot leaves the centre in place.
        auto it = Table().hotSpots.find(Name.toUpper());
        if (it != Table().hotSpots.end()) hot = it.value();
        else CurHotSpot(data, hot);
        return CreateCursorFromImage(img, TPoint(hot.x(), hot.y()));
    }
    return 0;
}

HCURSOR GetScreenCursor(TCursor Id) {
    auto& reg = Table().registered;
    auto it = reg.find(Id);
    // Checked first, so a registration can also override a standard id.
    if (it != reg.end()) return it->second;
    bool known = false;
    const Qt::CursorShape shape = StandardShape(Id, known);
    return StandardHandle(known ? shape : Qt::ArrowCursor);
}

void SetScreenCursor(TCursor Id, HCURSOR Handle) {
    // Only the mapping goes; the cursor keeps its handle.
    if (Handle == 0) Table().registered.erase(Id);
    else Table().registered[Id] = Handle;
}

QCursor CursorHandleToQCursor(HCURSOR Handle) {
    auto& h = Table().handles;
    // With three cursors stored, handles 1 to 3 are valid; others give the arrow.
    if (Handle <= 0 || Handle > static_cast<HCURSOR>(h.size())) return QCursor(Qt::ArrowCursor);
    return h[static_cast<size_t>(Handle - 1)];
}

QCursor CursorToQCursor(TCursor Id) { return CursorHandleToQCursor(GetScreenCursor(Id)); }
