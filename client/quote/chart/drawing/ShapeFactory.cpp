/*
 * Turns a kind code into a shape object of the class that serves it, then fills that object either
 * from given gripers and style or from an existing shape. Both public routes go through
 * MakeOfKind, which only picks the class; until Init or CopyFrom has run, the shape has no
 * gripers. Several kinds share a class, so the Type stored afterwards is what tells a ray from an
 * arrow. A null result means that no class serves the kind, and callers have to check for it.
 */
#include "ShapeFactory.h"

#include <string>

#include "BoardLog.h"
#include "FigureShapes.h"
#include "LineShapes.h"

namespace quoteboard {

ShapeFactory& ShapeFactory::Instance() {
  static ShapeFactory factory;
  return factory;
}

// The shape must be born inside a shared_ptr: TShape derives from enable_shared_from_this, which
// can hand out further owners only for an object that a shared_ptr already holds.
ShapePtr ShapeFactory::MakeOfKind(int kind) {
  switch (kind) {
    case ShapeKind::kHorizontal:
    case ShapeKind::kVertical:
      return std::make_shared<THorizVertLine>();
    case ShapeKind::kStraight:
    case ShapeKind::kSegment:
    case ShapeKind::kArrow:
    case ShapeKind::kRay:
      return std::make_shared<TNormalLine>();
    case ShapeKind::kChannel:
      return std::make_shared<TPXX>();
    case ShapeKind::kGolden:
    case ShapeKind::kPercent:
      return std::make_shared<THJFG_BFBShape>();
    case ShapeKind::kCycle:
      return std::make_shared<TZQXShape>();
    case ShapeKind::kFibZones:
      return std::make_shared<TFBLQShape>();
    case ShapeKind::kSpeedLines:
    case ShapeKind::kGannFan:
      return std::make_shared<TSZX_GSXShape>();
    case ShapeKind::kRegression:
      return std::make_shared<TXXHG_Shape>();
    case ShapeKind::kPolyline:
      return std::make_shared<TBrokenLine>();
    case ShapeKind::kAngle:
      return std::make_shared<TSangleShape>();
    case ShapeKind::kFibExtension:
      return std::make_shared<TFBLQExShape>();
    case ShapeKind::kTriangle:
      return std::make_shared<TTriangle>();
    case ShapeKind::kRect:
      return std::make_shared<TRectShape>();
    case ShapeKind::kArc:
      return std::make_shared<TArcShape>();
    case ShapeKind::kHalfCircles:
      return std::make_shared<TCircleShape>();
    case ShapeKind::kCircle:
      return std::make_shared<TRealCircleShape>();
    case ShapeKind::kEllipse:
      return std::make_shared<TEllipseShape>();
    case ShapeKind::kSine:
      return std::make_shared<TSinShape>();
    case ShapeKind::kIcon:
    case ShapeKind::kNote:
      return std::make_shared<DotShape>();
    case ShapeKind::kWaveRuler:
      return std::make_shared<TWaveRulerShape>();
    case ShapeKind::kMeasuring:
      return std::make_shared<TMeasuringShape>();
    case ShapeKind::kTimeRuler:
      return std::make_shared<TimeRuler_Shap>();
    case ShapeKind::kSpreadRuler:
      return std::make_shared<SpreadRuler_Shap>();
    default:
      break;
  }
  return nullptr;
}

ShapePtr ShapeFactory::CreateShape(int kind, const std::vector<ShapePoint>& gripers, std::uint32_t colour, int width,
                                   bool txtFrame, bool isLock, int lineType,
                                   const std::vector<korvane::RatioLine>& ratios) const {
  ShapePtr shape = MakeOfKind(kind);
  if (shape) shape->Init(kind, gripers, colour, width, txtFrame, isLock, lineType, ratios);
  return shape;
}

// The class is chosen by source.Type, so a source that was never initialised (Type -1) gives null.
// Later edits of the copy reach the source only through WriteBackToSource or MarkSourceDeleted.
ShapePtr ShapeFactory::CloneShape(const TShape& source) const {
  ShapePtr shape = MakeOfKind(source.Type);
  if (shape) shape->CopyFrom(source);
  return shape;
}

}  // namespace quoteboard
