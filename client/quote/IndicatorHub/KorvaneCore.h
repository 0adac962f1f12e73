// The built-in modules IndicatorHub offers its scripts: KorvaneCore (bars,
// plots, series and colours of the current indicator object) and the empty
// c_base_api that strategy files import when QuantLink is present. The
// plug-in exports them as PyInit_KorvaneCore and PyInit_c_base_api.
#pragma once

struct _object;
using PyObject = _object;

namespace korvane::indicatorhub {

PyObject* MakeKorvaneCore();
PyObject* MakeBaseApi();

}  // namespace korvane::indicatorhub
