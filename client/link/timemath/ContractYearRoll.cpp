/*
 * Moves futures codes one year on by editing digits in place, so a code keeps its length.
 * RollContractYear splits the buffer at operators, asks the caller's predicates which codes are
 * known, and lets StepContractYear change the year digits. The buffer is written only after the
 * checks have passed.
 */
#include "ContractYearRoll.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace clientlink {
namespace {

constexpr std::size_t kMaxCode = 100;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> SplitFormula(std::string_view code) {
  std::vector<std::string> tokens;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // strchr also matches the terminating zero of its set, hence the extra test for a zero
    // character.
    if (std::strchr("-+/*", code[i]) && code[i] != '\0') {
      tokens.emplace_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < code.size()) tokens.emplace_back(code.substr(start));
  return tokens;
}

}  // namespace

std::string_view RollCommodityOf(std::string_view code) {
  code = code.substr(0, kMaxCode);
  std::size_t bars = 0;
  for (std::size_t i = 0; i < code.size(); ++i)
    if (code[i] == '|' && ++bars == 3) return code.substr(0, i);
  return code;
}

bool StepContractYear(std::string& code) {
  // EXCH|F|COMMODITY|CONTRACT: the type after the first '|' is 'F' and the
  // contract field follows the third '|'.
  const std::size_t first = code.find('|');
  if (first == std::string::npos || first + 1 >= code.size() || code[first + 1] != 'F') return false;
  const std::size_t second = code.find('|', first + 1);
  if (second == std::string::npos) return false;
  const std::size_t third = code.find('|', second + 1);
  if (third == std::string::npos) return false;
  const std::size_t begin = third + 1;
  // Without a fourth '|', find returns npos and the contract field runs to the end of the code.
  const std::size_t end = std::min(code.find('|', begin), code.size());
  const std::size_t length = end - begin;
  if ((length != 3 && length != 4) || !IsDigit(code[begin])) return false;
  // YMM has its year digit first, YYMM second: 512 becomes 612 and 2512 becomes 2612. The last two
  // characters are carried over unchecked.
  char& year = code[length == 3 ? begin : begin + 1];
  if (!IsDigit(year)) return false;
  if (year != '9') {
    ++year;
    return true;
  }
  if (length == 3) {
    year = '0';
    return true;
  }
  // 2905 -> 3005; a decade digit of 9 has no next decade.
  if (code[begin] == '9') return false;
  year = '0';
  ++code[begin];
  return true;
}

bool RollContractYear(char* code101, const CodeKnown& isCommodity, const CodeKnown& isContract) {
  if (!code101) return false;
  // Reads at most 100 characters, leaving room for the terminator in the 101-byte buffer.
  const std::string code(code101, strnlen(code101, kMaxCode));
  const std::vector<std::string> tokens = SplitFormula(code);
  if (tokens.size() < 2) {
    if (!isCommodity(RollCommodityOf(code))) return false;
    std::string rolled = code;
    if (!StepContractYear(rolled)) return false;
    std::memcpy(code101, rolled.data(), rolled.size());
    code101[rolled.size()] = '\0';
    return true;
  }
  std::string formula = code;
  for (const std::string& token : tokens) {
    const std::size_t at = formula.find(token);
    // A leg with an unknown commodity, or one that cannot be stepped, stays in the formula as it
    // is and does not stop the others.
    if (at == std::string::npos || !isCommodity(RollCommodityOf(token))) continue;
    std::string rolled = token;
    if (StepContractYear(rolled)) formula.replace(at, token.size(), rolled);
  }
  // The formula is looked up as a whole, and code101 is still untouched if it is not known.
  if (!isContract(formula)) return false;
  const std::size_t n = std::min(formula.size(), kMaxCode);
  std::memcpy(code101, formula.data(), n);
  code101[n] = '\0';
  return true;
}

}  // namespace clientlink
