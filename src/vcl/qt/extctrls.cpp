// SPDX-License-Identifier: MIT
// The extra controls on Qt: the bevelled panel, and the radio group's frame, which lays its
// items out again when its size or font changes.

#include "vcl/extctrls.h"

#include <qdrawutil.h>

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QWidget>

#include "vcl/qt/native.h"

namespace quorvane::vcl {

using qt::fromQString;
using qt::GroupFrame;
using qt::nativePart;
using qt::toQString;
using qt::widgetOf;

// ---------------------------------------------------------------------------------------------
// TPanel

namespace {
// A panel with an outer and an inner bevel, each one pixel wide.
class PanelFrame final : public QFrame {
 public:
  explicit PanelFrame(TPanel* panel, QWidget* parent) : QFrame(parent), panel_(panel) {
    qt::describeAs(this, qt::AccessibleKind::Panel);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect area = rect();
    for (TBevelCut cut : {panel_->BevelOuter(), panel_->BevelInner()}) {
      if (cut == TBevelCut::bvNone) continue;
      qDrawShadePanel(&painter, area, palette(), cut == TBevelCut::bvLowered, 1);
      area.adjust(1, 1, -1, -1);
    }
  }

 private:
  TPanel* panel_;
};
}  // namespace

TPanel::TPanel(TWinControl* parent)
    : TWinControl(parent, nativePart(new PanelFrame(this, widgetOf(parent)))) {}

void TPanel::AlignToClient() {
  const QWidget* parent = widgetOf(this)->parentWidget();
  SetBounds(0, 0, parent->width(), parent->height());
}

void TPanel::SetBevelOuter(TBevelCut cut) {
  outer_ = cut;
  widgetOf(this)->update();
}

void TPanel::SetBevelInner(TBevelCut cut) {
  inner_ = cut;
  widgetOf(this)->update();
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

TRadioGroup::TRadioGroup(TWinControl* parent, const std::string& caption)
    : TWinControl(parent, nativePart(new GroupFrame(toQString(caption), widgetOf(parent)))) {
  // A change of size or font (the window's font reaches the group at Show) lays the items out
  // again.
  struct Relayout : QObject {
    explicit Relayout(TRadioGroup* group) : QObject(widgetOf(group)), group_(group) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
        dispatch([this] { group_->Arrange(); });
      return false;
    }
    TRadioGroup* group_;
  };
  widgetOf(this)->installEventFilter(new Relayout(this));
}

}  // namespace quorvane::vcl
