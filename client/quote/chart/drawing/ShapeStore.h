// The shapes drawn on every chart of the plug-in, kept by chart key (the
// shape key "<contract>_<period length>_<period kind>_<chart kind>", e.g.
// ZCE|F|AP|605_5_M_K), in drawing order; and the texts a shape key is read
// by. Erased shapes stay in their list with Deleted set until their chart
// hands its shapes back. One store for the plug-in; UI thread only.
#pragma once
#include <map>
#include <string>

#include "Shape.h"

namespace quoteboard {

using KeyShapeMap = std::map<std::string, ShapeList>;

extern KeyShapeMap mapKeyShapes;

// The period-kind letter of a shape key: the field after its second-last
// '_' ("DCE|F|M|2309_1_D_K" gives 'D'); 0 when the key has fewer fields.
char ShapeKeyPeriodKind(const std::string& key);
// A shape drawn on a chart of a day period ('D' period kind).
bool IsDayShapeKey(const std::string& key);

// How the shapes stored under storedKey relate to a chart of chartKey: 1
// they were drawn on a longer period of the same contract's K-line chart,
// -1 on a shorter (or equal-length) one, 0 otherwise (same key, another
// contract, or not both K-line charts).
int CompareShapeKeys(const char* storedKey, const char* chartKey);

}  // namespace quoteboard
