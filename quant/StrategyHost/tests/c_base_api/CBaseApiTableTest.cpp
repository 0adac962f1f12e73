// The module's method table against the list of its 322 functions in table
// order (method_names.txt), and the Python layer's wrapper of each: a
// function named without the "E_" prefix that calls it.
#include <Python.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Module.h"

namespace korvane::strategyhost {
namespace {

const std::string kTableDir = std::string(KORVANE_SOURCE_DIR) + "/quant/StrategyHost/tests/c_base_api";

std::vector<std::string> ExpectedNames() {
  std::ifstream in(kTableDir + "/method_names.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

TEST(CBaseApiTable, HoldsTheFunctionsInTableOrderOnce) {
  const std::vector<std::string> expected = ExpectedNames();
  ASSERT_EQ(expected.size(), 322u);
  std::vector<std::string> table;
  for (const PyMethodDef* m = MethodTable(); m->ml_name; ++m) {
    table.push_back(m->ml_name);
    EXPECT_EQ(m->ml_flags, METH_VARARGS | METH_KEYWORDS) << m->ml_name;
    EXPECT_NE(m->ml_meth, nullptr) << m->ml_name;
  }
  EXPECT_EQ(table, expected);
  EXPECT_EQ(std::set<std::string>(table.begin(), table.end()).size(), table.size());
}

TEST(CBaseApiTable, EachFunctionHasItsPythonWrapper) {
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/shell/zq_base_api/zq_base_api.py");
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  ASSERT_FALSE(source.empty());
  // Each wrapper: "def <name>(" and, before the next definition, the call
  // of its own function.
  std::map<std::string, std::string> bodies;
  static const std::regex def(R"(^def ([A-Za-z0-9_]+)\()", std::regex::multiline);
  std::vector<std::pair<std::string, std::size_t>> starts;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), def); it != std::sregex_iterator(); ++it)
    starts.emplace_back((*it)[1].str(), static_cast<std::size_t>(it->position()));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : source.size();
    bodies[starts[i].first] = source.substr(starts[i].second, end - starts[i].second);
  }
  for (const std::string& name : ExpectedNames()) {
    const std::string wrapper = name.substr(2);
    auto it = bodies.find(wrapper);
    ASSERT_NE(it, bodies.end()) << "no wrapper " << wrapper;
    EXPECT_NE(it->second.find("_api('" + name + "')"), std::string::npos) << wrapper << " does not call " << name;
  }
}

}  // namespace
}  // namespace korvane::strategyhost
