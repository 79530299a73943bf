// Drawing on top of a window whose widget paints itself (an edit's text,
// then what the control adds over it).

#include "platform/ui/Controls.h"
#include "platform/gfx/Graphics.h"

#include <QPainter>
#include <QWidget>

void PaintOverWindow(TWinControl* Control, const std::function<void(TCanvas*)>& Paint) {
    if (!Control || !Paint || !Control->HandleAllocated()) return;
    QWidget* w = Control->Handle();
    if (!w->isVisible()) return;
    QPainter p(w);
    const TNonClient nc = Control->NonClient();
    const TRect cr = Control->ClientRect();
    p.translate(nc.Left, nc.Top);
    p.setClipRect(QRect(0, 0, cr.Width(), cr.Height()));
    TCanvas canvas;
    canvas.BeginPaint(&p);
    try {
        Paint(&canvas);
    } catch (...) {
        canvas.EndPaint();
        throw;
    }
    canvas.EndPaint();
}
