// The named constants: one-letter texts of directions, offsets, order
// states, periods, order and validity types, hedge kinds and data letters,
// and the plotting colours as ints 0xRRGGBB. Arguments are ignored.
#include <utility>
#include <vector>

#include "Module.h"
#include "Results.h"

namespace korvane::strategyhost {
namespace {

// One row of the table, holding either a letter or a colour. The test is for the NUL character,
// not the digit: E_Enum_Sended with '0' is still a letter.
struct Constant {
  int Index;
  const char* Name;
  char Letter;  // 0: the colour below
  long Colour;
};
// A letter has meaning only within its group: 'B' is a direction, an order state, an order type, a
// hedge kind and a data letter. Case matters too, as 'M' and 'm' are different periods. The data
// letters at the end are the ones ListOfLetter accepts for E_HisData, so a change on either side
// needs the same change on the other.
constexpr Constant kConstants[] = {
    {205, "E_Enum_Buy", 'B', 0},
    {206, "E_Enum_Sell", 'S', 0},
    {207, "E_Enum_Entry", 'O', 0},
    {208, "E_Enum_Exit", 'C', 0},
    {209, "E_Enum_ExitToday", 'T', 0},
    {210, "E_Enum_EntryExitIgnore", 'N', 0},
    {211, "E_Enum_Sended", '0', 0},
    {212, "E_Enum_Accept", '1', 0},
    {213, "E_Enum_Triggering", '2', 0},
    {214, "E_Enum_Active", '3', 0},
    {215, "E_Enum_Queued", '4', 0},
    {216, "E_Enum_FillPart", '5', 0},
    {217, "E_Enum_Filled", '6', 0},
    {218, "E_Enum_Canceling", '7', 0},
    {219, "E_Enum_Modifying", '8', 0},
    {220, "E_Enum_Canceled", '9', 0},
    {221, "E_Enum_PartCanceled", 'A', 0},
    {222, "E_Enum_Fail", 'B', 0},
    {223, "E_Enum_Suspended", 'D', 0},
    {224, "E_Enum_Apply", 'E', 0},
    {225, "E_Enum_Period_Tick", 'T', 0},
    {226, "E_Enum_Period_Dyna", 't', 0},
    {227, "E_Enum_Period_Second", 'S', 0},
    {228, "E_Enum_Period_Min", 'M', 0},
    {229, "E_Enum_Period_Hour", 'H', 0},
    {230, "E_Enum_Period_Day", 'D', 0},
    {231, "E_Enum_Period_Week", 'W', 0},
    {232, "E_Enum_Period_Month", 'm', 0},
    {233, "E_Enum_Period_Year", 'Y', 0},
    {234, "E_Enum_Period_DayX", 'X', 0},
    {235, "E_RGB_Red", 0, 0xFF0000},
    {236, "E_RGB_Green", 0, 0x00FF00},
    {237, "E_RGB_Blue", 0, 0x0000FF},
    {238, "E_RGB_Yellow", 0, 0xFFFF00},
    {239, "E_RGB_Purple", 0, 0x9900FF},
    {240, "E_RGB_Gray", 0, 0x999999},
    {241, "E_RGB_Brown", 0, 0x996600},
    {242, "E_Enum_Order_Market", '1', 0},
    {243, "E_Enum_Order_Limit", '2', 0},
    {244, "E_Enum_Order_MarketStop", '3', 0},
    {245, "E_Enum_Order_LimitStop", '4', 0},
    {246, "E_Enum_Order_Execute", '5', 0},
    {247, "E_Enum_Order_Abandon", '6', 0},
    {248, "E_Enum_Order_Enquiry", '7', 0},
    {249, "E_Enum_Order_Offer", '8', 0},
    {250, "E_Enum_Order_Iceberg", '9', 0},
    {251, "E_Enum_Order_Ghost", 'A', 0},
    {252, "E_Enum_Order_Swap", 'B', 0},
    {253, "E_Enum_Order_SpreadApply", 'C', 0},
    {254, "E_Enum_Order_HedgApply", 'D', 0},
    {255, "E_Enum_Order_OptionAutoClose", 'F', 0},
    {256, "E_Enum_Order_FutureAutoClose", 'G', 0},
    {257, "E_Enum_Order_MarketOptionKeep", 'H', 0},
    {258, "E_Enum_GFD", '0', 0},
    {259, "E_Enum_GTC", '1', 0},
    {260, "E_Enum_GTD", '2', 0},
    {261, "E_Enum_IOC", '3', 0},
    {262, "E_Enum_FOK", '4', 0},
    {263, "E_Enum_Speculate", 'T', 0},
    {264, "E_Enum_Hedge", 'B', 0},
    {265, "E_Enum_Spread", 'S', 0},
    {266, "E_Enum_Market", 'M', 0},
    {267, "E_Enum_Data_Close", 'C', 0},
    {268, "E_Enum_Data_Open", 'O', 0},
    {269, "E_Enum_Data_Average", 'A', 0},
    {270, "E_Enum_Data_High", 'H', 0},
    {271, "E_Enum_Data_Low", 'L', 0},
    {272, "E_Enum_Data_Median", 'M', 0},
    {273, "E_Enum_Data_Typical", 'B', 0},
    {274, "E_Enum_Data_Weighted", 'W', 0},
    {275, "E_Enum_Data_Vol", 'V', 0},
    {276, "E_Enum_Data_Opi", 'I', 0},
    {277, "E_Enum_Data_Time", 'T', 0},
};
constexpr std::size_t kConstantCount = sizeof kConstants / sizeof kConstants[0];
// Stops the build when a row is added or lost without this number being changed as well: indexes
// 205 to 277 make 73 rows.
static_assert(kConstantCount == 73);

// The function receives nothing that tells which constant was asked for, so the row is a template
// argument and each constant gets its own function. The branch is chosen at compile time, leaving
// a single return in each.
template <std::size_t I>
PyObject* ConstantValue(PyObject*, PyObject*, PyObject*) {
  constexpr Constant c = kConstants[I];
  if constexpr (c.Letter != 0) {
    return LetterResult(c.Letter);
  } else {
    return PyLong_FromLong(c.Colour);
  }
}

// Expands to one entry per row. Index, name and function all come from the same I, so they cannot
// get out of step.
template <std::size_t... I>
std::vector<ApiMethod> Build(std::index_sequence<I...>) {
  return {Method(kConstants[I].Index, kConstants[I].Name, ConstantValue<I>)...};
}

}  // namespace

ApiMethods ConstantMethods() {
  // Built once, on the first call, and not changed afterwards. It has to be static because the
  // result only points at its elements.
  static const std::vector<ApiMethod> methods = Build(std::make_index_sequence<kConstantCount>());
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
