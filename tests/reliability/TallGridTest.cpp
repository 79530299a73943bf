// A grid read from a stream that makes it 1.9 million pixels high, with its
// vertical lines extended to the bottom: showing it paints what can show,
// not a line for every pixel row of its height.
#include "tests/support/TestSupport.h"

#include "grid/DBGridLx.h"
#include "platform/core/Classes.h"
#include "platform/core/Filer.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A paint device that draws nothing and counts what it is asked to draw.
class TCountingEngine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that nothing needs emulating, so it passes commands on without
    // first breaking them down for a simpler engine.
    TCountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Counts primitives, not calls: the overloads that take an array add its Count, so 1000 lines
    // sent in one batch weigh the same as 1000 sent singly. A polygon or a path is one, whatever
    // its number of points.
    long long Calls = 0;
    // A false here would stop QPainter from starting, and nothing would be counted.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The clip is dropped with the rest of the state, so a command that reaches the engine counts
    // even where clipping would hide it.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++Calls; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++Calls; }
    void drawRects(const QRect*, int Count) override { Calls += Count; }
    void drawRects(const QRectF*, int Count) override { Calls += Count; }
    void drawLines(const QLine*, int Count) override { Calls += Count; }
    void drawLines(const QLineF*, int Count) override { Calls += Count; }
    void drawEllipse(const QRectF&) override { ++Calls; }
    void drawPath(const QPainterPath&) override { ++Calls; }
    void drawPoints(const QPointF*, int Count) override { Calls += Count; }
    void drawPoints(const QPoint*, int Count) override { Calls += Count; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++Calls; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { ++Calls; }
    void drawTextItem(const QPointF&, const QTextItem&) override { ++Calls; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++Calls; }
    Type type() const override { return User; }
};

class TCountingDevice : public QPaintDevice {
public:
    // Mutable because paintEngine() is const yet must hand out a pointer through which the counter
    // changes.
    mutable TCountingEngine Engine;
    QPaintEngine* paintEngine() const override { return &Engine; }

protected:
    // The sizes agree with each other: 380 by 200 pixels at 96 dpi is about 100 by 53 mm.
    int metric(PaintDeviceMetric Metric) const override {
        switch (Metric) {
        case PdmWidth: return 380;
        case PdmHeight: return 200;
        case PdmWidthMM: return 100;
        case PdmHeightMM: return 53;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // A fixed-point value: the ratio 1 multiplied by Qt's scale, where a bare 1 would read as
        // a ratio close to zero.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

TEST(TallGrid, PaintsWhatCanShowOnly) {
    // Declared before the form and the source, so it is destroyed after both.
    TMemDataSet data(nullptr);
    data.FieldDefs()->Add("id", ftInteger);
    data.FieldDefs()->Add("name", ftWideString, 20);
    data.Open();
    // Three rows fill only the top of the grid; nearly all its height lies below them, where the
    // extended lines run.
    for (int i = 1; i <= 3; ++i) {
        data.Append();
        data.FieldByName("id")->SetAsInteger(i);
        data.FieldByName("name")->SetAsString(QStringLiteral("n%1").arg(i));
        data.Post();
    }
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 400, 200);
    TDataSource source(form.get());
    source.SetDataSet(&data);

    // The stream another program, or a damaged file, may hand over.
    TMemoryStream stream;
    {
        TDBGridLx written(nullptr);
        written.SetName(QStringLiteral("DBGridLx1"));
        written.SetBounds(0, 0, 380, 1900000);
        written.SetOptionsLx(written.OptionsLx() + TDBGridLxOptions{dghExtendVertLines});  // its default
        for (const char* f : {"id", "name"}) written.Columns()->Add()->SetFieldName(QString::fromLatin1(f));
        WriteComponentStream(&stream, &written);
    }
    // Writing left the position at the end of the stream; reading has to start from the beginning.
    stream.SetPosition(0);
    auto* grid = new TDBGridLx(form.get());
    grid->SetParent(form.get());
    ReadComponentStream(&stream, grid);
    grid->SetDataSource(&source);
    // Without the full height and the extended lines, a low count further down would prove
    // nothing.
    ASSERT_EQ(grid->Height(), 1900000);
    ASSERT_TRUE(grid->OptionsLx().Contains(dghExtendVertLines));
    form->Show();
    TestHooks::ProcessEvents();

    // What a paint of the grid draws, counted command by command.
    TCountingDevice device;
    QElapsedTimer took;
    took.start();
    // Only the top 380 by 200 pixels are requested, though the widget is 1.9 million high.
    grid->Handle()->render(&device, QPoint(), QRegion(0, 0, 380, 200));
    RecordProperty("paint_ms", static_cast<int>(took.elapsed()));
    // Capped at 1 << 30 so that the cast to int cannot overflow.
    RecordProperty("paint_commands", static_cast<int>(std::min<long long>(device.Engine.Calls, 1 << 30)));
    // A paint that drew nothing would also pass the upper limit.
    EXPECT_GT(device.Engine.Calls, 0);
    // One command per pixel row would make 1,900,000, nineteen times the limit. The time is only
    // recorded, so a slow machine does not fail the test.
    EXPECT_LT(device.Engine.Calls, 100000) << "drawing commands for a window 200 pixels high";
    form->Hide();
}

}  // namespace
