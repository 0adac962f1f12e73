// Makes pens and shapes by kind code and copies shapes: one object for the
// plug-in, without state, made on first use. Kinds without a class (the
// eraser 19, the facade's commands 20-22, codes outside 0-33) give none.
// UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Shape.h"

namespace quoteboard {

class KLineControl;
class ShapePen;

class ShapeFactory {
 public:
  static ShapeFactory& Instance();

  // The pen of a kind over a pane, with the style and ratio list given (the
  // pen's default list when that is empty). Defined beside the pens.
  std::unique_ptr<ShapePen> CreatePen(KLineControl* control, int kind, ChartArea* area, BarAxis* axis,
                                      std::uint32_t colour, int width, int lineType,
                                      const std::vector<korvane::RatioLine>& ratios) const;
  // A shape of a kind with its gripers and style (TShape::Init).
  ShapePtr CreateShape(int kind, const std::vector<ShapePoint>& gripers, std::uint32_t colour, int width,
                       bool txtFrame, bool isLock, int lineType, const std::vector<korvane::RatioLine>& ratios) const;
  // A shape of the source's class copied from it (TShape::CopyFrom): its
  // Source is the source, held weakly.
  ShapePtr CloneShape(const TShape& source) const;

 private:
  ShapeFactory() = default;
  // An empty shape of the class that serves the kind, or none.
  static ShapePtr MakeOfKind(int kind);
};

}  // namespace quoteboard
