// Draws the pictures of the main window's and the archive window's tool
// buttons, 16x16 and 24x24, into
// toolbar/16/<name>.png and toolbar/24/<name>.png of the folder given as the
// only argument. The PNG files are kept in the source tree; this program is
// run by hand (target draw_tool_pictures) only when a picture is redrawn.
//
// Each picture is laid out on a 16-unit grid. Straight edges are mapped to
// whole pixels at both sizes so that they stay sharp; slanted edges and
// rounds are smoothed.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

class TPen16 {
public:
    TPen16(QPainter& p, int size) : P(p), K(size / 16.0) {}

    int Px(double u) const { return int(std::lround(u * K)); }
    double K;

    // A filled rectangle from (x0, y0) to (x1, y1) in grid units.
    void Fill(double x0, double y0, double x1, double y1, const QColor& c) {
        P.fillRect(QRect(QPoint(Px(x0), Px(y0)), QPoint(Px(x1) - 1, Px(y1) - 1)), c);
    }
    // A rectangle with a one-pixel frame.
    void Box(double x0, double y0, double x1, double y1, const QColor& face, const QColor& frame) {
        Fill(x0, y0, x1, y1, frame);
        P.fillRect(QRect(QPoint(Px(x0) + 1, Px(y0) + 1), QPoint(Px(x1) - 2, Px(y1) - 2)), face);
    }
    // A one-pixel horizontal line from x0 to x1 at row y.
    void HLine(double x0, double x1, double y, const QColor& c) {
        P.fillRect(QRect(Px(x0), Px(y), Px(x1) - Px(x0), 1), c);
    }
    void Polygon(std::initializer_list<QPointF> pts, const QColor& face, const QColor& frame) {
        QPolygonF poly;
        for (const QPointF& q : pts) poly << QPointF(q.x() * K, q.y() * K);
        P.setPen(QPen(frame, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.setBrush(face);
        P.drawPolygon(poly);
    }
    void Ellipse(double cx, double cy, double r, const QColor& face, const QColor& frame, double width = 1.0) {
        P.setPen(frame.alpha() ? QPen(frame, width) : QPen(Qt::NoPen));
        P.setBrush(face);
        P.drawEllipse(QPointF(cx * K, cy * K), r * K, r * K);
    }

    QPainter& P;
};

const QColor Outline(0x40, 0x40, 0x40);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Ink(0x70, 0x78, 0x84);

// Начать компарирование: a green triangle pointing right.
void DrawStart(TPen16& d) {
    d.Polygon({{4.5, 1.8}, {14.0, 8.0}, {4.5, 14.2}}, QColor(0x35, 0xB0, 0x45), QColor(0x18, 0x6A, 0x25));
    d.Polygon({{5.9, 4.3}, {10.8, 7.4}, {5.9, 7.4}}, QColor(0x8E, 0xE0, 0x96), QColor(0x8E, 0xE0, 0x96, 0));
}

// Остановить компарирование: a red square.
void DrawStop(TPen16& d) {
    d.Box(3, 3, 13, 13, QColor(0xD8, 0x3A, 0x2E), QColor(0x8A, 0x1C, 0x14));
    d.Fill(4, 4, 12, 6, QColor(0xF0, 0x7E, 0x72));
}

// Параметры приборов: an instrument's front with its display, and a gear.
void DrawParams(TPen16& d) {
    d.Box(0, 2, 15, 12, QColor(0xB8, 0xC0, 0xCA), Outline);
    d.Box(2, 4, 9, 9, QColor(0x1E, 0x5A, 0x32), QColor(0x22, 0x22, 0x22));
    d.HLine(3, 8, 6, QColor(0x7C, 0xF0, 0x8A));
    // The gear over the lower right corner.
    const double cx = 11.5, cy = 11.5;
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = M_PI * i / teeth;
        const double r = (i % 2 ? 3.1 : 4.4) * d.K;
        const double a0 = a - M_PI / teeth / 2, a1 = a + M_PI / teeth / 2;
        const QPointF p0(cx * d.K + r * std::cos(a0), cy * d.K + r * std::sin(a0));
        const QPointF p1(cx * d.K + r * std::cos(a1), cy * d.K + r * std::sin(a1));
        if (i == 0) gear.moveTo(p0); else gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    d.P.setPen(QPen(QColor(0x5A, 0x40, 0x08), 1.0));
    d.P.setBrush(QColor(0xF2, 0xB6, 0x2C));
    d.P.drawPath(gear);
    d.Ellipse(cx, cy, 1.3, QColor(0x5A, 0x40, 0x08), QColor(0, 0, 0, 0));
}

// A page with a folded corner.
void DrawPage(TPen16& d, double x0, double y0, double x1, double y1) {
    d.Polygon({{x0 + 0.5, y0 + 0.5}, {x1 - 3.5, y0 + 0.5}, {x1 - 0.5, y0 + 3.5}, {x1 - 0.5, y1 - 0.5},
               {x0 + 0.5, y1 - 0.5}},
              Paper, QColor(0x50, 0x58, 0x64));
    d.Polygon({{x1 - 3.5, y0 + 0.5}, {x1 - 3.5, y0 + 3.5}, {x1 - 0.5, y0 + 3.5}}, QColor(0xD0, 0xD6, 0xDE),
              QColor(0x50, 0x58, 0x64));
}

// Данные расширенного протокола: a page whose header is filled in.
void DrawProtocolHeader(TPen16& d) {
    DrawPage(d, 2, 0, 14, 16);
    d.Fill(4, 2, 10, 6, QColor(0x2A, 0x62, 0xC8));
    d.HLine(4, 12, 8, Ink);
    d.HLine(4, 12, 10, Ink);
    d.HLine(4, 12, 12, Ink);
    d.HLine(4, 9, 14, Ink);
}

const QColor BoxFace(0xD9, 0xA4, 0x4E);
const QColor BoxDark(0x8A, 0x5A, 0x16);
const QColor BoxLight(0xF2, 0xCC, 0x86);

// An archive box: lid and body with a label plate.
void DrawArchiveBox(TPen16& d, double top) {
    d.Box(0, top, 16, top + 4, BoxLight, BoxDark);
    d.Box(1, top + 3, 15, 16, BoxFace, BoxDark);
    d.Box(5, top + 6, 11, top + 9, Paper, BoxDark);
}

// Добавить в архив: a green arrow going down into the archive box.
void DrawPutInArchive(TPen16& d) {
    DrawArchiveBox(d, 7);
    d.Polygon({{6, 0.5}, {10, 0.5}, {10, 4.5}, {12.5, 4.5}, {8, 9.0}, {3.5, 4.5}, {6, 4.5}}, QColor(0x35, 0xB0, 0x45),
              QColor(0x18, 0x6A, 0x25));
}

// Открыть архив: the archive box with papers standing in it.
void DrawArchive(TPen16& d) {
    d.Box(3, 1, 11, 8, Paper, QColor(0x50, 0x58, 0x64));
    d.Box(6, 2, 14, 8, QColor(0xFF, 0xF4, 0xC8), QColor(0x50, 0x58, 0x64));
    d.HLine(8, 12, 4, Ink);
    d.HLine(4, 6, 3, Ink);
    DrawArchiveBox(d, 5);
}

// Печать: a printer with its sheet.
void DrawPrint(TPen16& d) {
    d.Box(3, 0, 13, 7, Paper, QColor(0x50, 0x58, 0x64));
    d.HLine(5, 11, 2, Ink);
    d.HLine(5, 11, 4, Ink);
    d.Box(0, 5, 16, 13, QColor(0xA8, 0xB0, 0xBA), Outline);
    d.Fill(1, 6, 15, 7, QColor(0xD4, 0xDA, 0xE2));
    d.Fill(12, 8, 14, 10, QColor(0x35, 0xC0, 0x45));
    d.Box(3, 10, 13, 16, Paper, QColor(0x50, 0x58, 0x64));
    d.HLine(5, 11, 12, Ink);
    d.HLine(5, 9, 14, Ink);
}

// Проверка обмена: two arrows, one going out and one coming back.
void DrawExchangeTest(TPen16& d) {
    d.Polygon({{0.5, 3.0}, {10.5, 3.0}, {10.5, 0.5}, {15.5, 4.5}, {10.5, 8.5}, {10.5, 6.0}, {0.5, 6.0}},
              QColor(0x2A, 0x62, 0xC8), QColor(0x14, 0x34, 0x74));
    d.Polygon({{15.5, 10.0}, {5.5, 10.0}, {5.5, 7.5}, {0.5, 11.5}, {5.5, 15.5}, {5.5, 13.0}, {15.5, 13.0}},
              QColor(0xF0, 0x8A, 0x1E), QColor(0x8A, 0x44, 0x08));
}

// Режим омметра: the ohm sign on the display of a meter.
void DrawOhmmeter(TPen16& d) {
    d.Box(0, 1, 16, 15, QColor(0x50, 0x58, 0x64), QColor(0x22, 0x22, 0x22));
    d.Fill(1, 2, 15, 14, QColor(0xE8, 0xF6, 0xE0));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(d.Px(12));
    d.P.setFont(f);
    d.P.setPen(QColor(0x14, 0x34, 0x74));
    d.P.drawText(QRectF(d.Px(1), d.Px(2), d.Px(15) - d.Px(1), d.Px(14) - d.Px(2) + 1), Qt::AlignCenter,
                 QString(QChar(0x03A9)));
}

// Закрыть: an open door with an arrow going out through it.
void DrawExit(TPen16& d) {
    d.Box(7, 0, 16, 16, QColor(0xD0, 0xD6, 0xDE), QColor(0x50, 0x58, 0x64));
    d.Polygon({{8.5, 1.5}, {13.5, 3.0}, {13.5, 15.5}, {8.5, 14.5}}, QColor(0x9A, 0x64, 0x2C), QColor(0x5A, 0x38, 0x10));
    d.Fill(11, 8, 12, 10, QColor(0xF2, 0xCC, 0x86));
    d.Polygon({{9.0, 6.5}, {4.5, 6.5}, {4.5, 3.5}, {0.5, 8.0}, {4.5, 12.5}, {4.5, 9.5}, {9.0, 9.5}},
              QColor(0xD8, 0x3A, 0x2E), QColor(0x8A, 0x1C, 0x14));
}

// Извлечь из архива: a page rising out of the archive box, a blue arrow
// going up.
void DrawExtract(TPen16& d) {
    d.Box(2, 2, 10, 9, Paper, QColor(0x50, 0x58, 0x64));
    d.HLine(4, 8, 4, Ink);
    d.HLine(4, 8, 6, Ink);
    DrawArchiveBox(d, 7);
    d.Polygon({{10.5, 8.5}, {10.5, 4.5}, {8.5, 4.5}, {12.5, 0.5}, {16.0, 4.5}, {14.5, 4.5}, {14.5, 8.5}},
              QColor(0x2A, 0x62, 0xC8), QColor(0x14, 0x34, 0x74));
}

// Удалить протокол: a page crossed out with a red cross.
void DrawDelete(TPen16& d) {
    DrawPage(d, 1, 0, 12, 15);
    d.HLine(3, 9, 5, Ink);
    d.HLine(3, 9, 7, Ink);
    d.HLine(3, 7, 9, Ink);
    const QColor red(0xD8, 0x3A, 0x2E), dark(0x8A, 0x1C, 0x14);
    d.Polygon({{6.5, 7.5}, {8.5, 7.5}, {11.0, 10.0}, {13.5, 7.5}, {15.5, 7.5}, {15.5, 9.5}, {13.0, 12.0},
               {15.5, 14.5}, {15.5, 16.0}, {13.5, 16.0}, {11.0, 14.0}, {8.5, 16.0}, {6.5, 16.0}, {6.5, 14.5},
               {9.0, 12.0}, {6.5, 9.5}},
              red, dark);
}

// Справка: a question mark in a blue round.
void DrawHelp(TPen16& d) {
    d.Ellipse(8, 8, 7.3, QColor(0x2A, 0x62, 0xC8), QColor(0x14, 0x34, 0x74));
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(d.Px(12));
    d.P.setFont(f);
    d.P.setPen(Paper);
    d.P.drawText(QRectF(0, 0, d.Px(16), d.Px(16)), Qt::AlignCenter, QStringLiteral("?"));
}

struct TPicture {
    const char* Name;
    std::function<void(TPen16&)> Draw;
};

const TPicture Pictures[] = {
    {"start", DrawStart},           {"stop", DrawStop},       {"params", DrawParams},
    {"protocolheader", DrawProtocolHeader}, {"putinarchive", DrawPutInArchive}, {"archive", DrawArchive},
    {"print", DrawPrint},           {"exchangetest", DrawExchangeTest}, {"ohmmeter", DrawOhmmeter},
    {"exit", DrawExit},             {"extract", DrawExtract}, {"delete", DrawDelete},
    {"help", DrawHelp},
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_tool_pictures <resources folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int size : {16, 24}) {
        const QString folder = root.filePath(QStringLiteral("toolbar/%1").arg(size));
        QDir().mkpath(folder);
        for (const TPicture& pic : Pictures) {
            QImage img(size, size, QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            {
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                p.setRenderHint(QPainter::TextAntialiasing);
                TPen16 d(p, size);
                pic.Draw(d);
            }
            const QString file = QDir(folder).filePath(QString::fromLatin1(pic.Name) + QStringLiteral(".png"));
            if (!img.save(file, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
        }
    }
    return 0;
}
