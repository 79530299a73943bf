#pragma once
// Where the parts of a scroll bar stand on the screen, and where a person
// sees its thumb: for clicks and drags at their places.

#include "platform/ui/TestHooks.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

// A part of a scroll bar (arrow, groove, thumb) in screen coordinates, as
// the style draws it.
inline QRect ScrollBarPart(QScrollBar* W, QStyle::SubControl Part) {
    QStyleOptionSlider opt;
    opt.initFrom(W);
    opt.subControls = QStyle::SC_All;
    opt.orientation = W->orientation();
    opt.minimum = W->minimum();
    opt.maximum = W->maximum();
    opt.sliderPosition = W->sliderPosition();
    opt.sliderValue = W->value();
    opt.singleStep = W->singleStep();
    opt.pageStep = W->pageStep();
    opt.upsideDown = W->invertedAppearance();
    if (W->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    const QRect r = W->style()->subControlRect(QStyle::CC_ScrollBar, &opt, Part, W);
    return QRect(W->mapToGlobal(r.topLeft()), r.size());
}

inline TPoint CentreOf(const QRect& R) { return TPoint(R.center().x(), R.center().y()); }

// Where a person sees a bar's thumb, in screen coordinates along the bar:
// the solid stretch of its middle line between the arrows, where the groove
// beside it shows its dots.
struct TThumbSpan {
    int First = -1, Last = -1;
    int Centre() const { return (First + Last) / 2; }
};

inline TThumbSpan ShownThumb(QScrollBar* W) {
    const QPoint o = W->mapToGlobal(QPoint(0, 0));
    const QImage img = TestHooks::GrabScreen(TRect(o.x(), o.y(), o.x() + W->width(), o.y() + W->height()));
    const bool horz = W->orientation() == Qt::Horizontal;
    const int length = horz ? img.width() : img.height(), across = horz ? img.height() : img.width();
    auto at = [&](int i) { return horz ? img.pixel(i, across / 2) : img.pixel(across / 2, i); };
    TThumbSpan s;
    for (int i = across; i + 1 < length - across; ++i)
        if (at(i) == at(i + 1)) {
            if (s.First < 0) s.First = i;
            s.Last = i + 1;
        }
    const int start = horz ? o.x() : o.y();
    if (s.First >= 0) {
        s.First += start;
        s.Last += start;
    }
    return s;
}
