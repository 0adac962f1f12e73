// A spread's price formula over its legs' prices, as the spread definitions
// write it: numbers, the legs A-D, + - * /, unary minus and parentheses
// ("A-B", "2*A-B-C", "A/B"). Evaluated with the prices the legs trade at.
#pragma once
#include <cctype>
#include <cstdlib>
#include <string>

namespace simfront::cloud {

class SpreadFormula {
 public:
  // false when the text does not read, names a leg beyond legs, or divides by 0.
  static bool Evaluate(const std::string& text, const double* prices, int legs, double* out) {
    SpreadFormula f(text, prices, legs);
    double v = 0;
    if (!f.Sum(&v)) return false;
    f.Blanks();
    if (f.at_ != f.text_.size()) return false;
    *out = v;
    return true;
  }
  // Whether the text reads for that many legs (any prices).
  static bool Reads(const std::string& text, int legs) {
    const double ones[4] = {1, 1, 1, 1};
    double v;
    return Evaluate(text, ones, legs, &v) || Divides(text, legs);
  }

 private:
  SpreadFormula(const std::string& text, const double* prices, int legs) : text_(text), prices_(prices), legs_(legs) {}
  // A formula whose only fault with prices of 1 is a zero divisor still reads.
  static bool Divides(const std::string& text, int legs) {
    const double twos[4] = {2, 3, 5, 7};
    double v;
    return Evaluate(text, twos, legs, &v);
  }
  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Sum(double* out) {
    if (!Product(out)) return false;
    for (;;) {
      Blanks();
      if (at_ >= text_.size() || (text_[at_] != '+' && text_[at_] != '-')) return true;
      const char op = text_[at_++];
      double rhs;
      if (!Product(&rhs)) return false;
      *out = op == '+' ? *out + rhs : *out - rhs;
    }
  }
  bool Product(double* out) {
    if (!Factor(out)) return false;
    for (;;) {
      Blanks();
      if (at_ >= text_.size() || (text_[at_] != '*' && text_[at_] != '/')) return true;
      const char op = text_[at_++];
      double rhs;
      if (!Factor(&rhs)) return false;
      if (op == '/' && rhs == 0) return false;
      *out = op == '*' ? *out * rhs : *out / rhs;
    }
  }
  bool Factor(double* out) {
    if (++depth_ > 64) return false;  // nesting bound: a hostile text cannot exhaust the stack
    Blanks();
    bool ok = false;
    if (at_ < text_.size()) {
      const char c = text_[at_];
      const char leg = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == '-') {
        ++at_;
        ok = Factor(out);
        *out = -*out;
      } else if (c == '(') {
        ++at_;
        ok = Sum(out);
        Blanks();
        ok = ok && at_ < text_.size() && text_[at_] == ')';
        ++at_;
      } else if (leg >= 'A' && leg <= 'D') {
        ++at_;
        ok = leg - 'A' < legs_;
        if (ok) *out = prices_[leg - 'A'];
      } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
        const char* begin = text_.c_str() + at_;
        char* end = nullptr;
        *out = std::strtod(begin, &end);
        ok = end != begin;
        at_ += static_cast<size_t>(end - begin);
      }
    }
    --depth_;
    return ok;
  }

  const std::string& text_;
  const double* prices_;
  const int legs_;
  size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace simfront::cloud
