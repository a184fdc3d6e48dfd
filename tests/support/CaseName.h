#pragma once
// Readable names for parameterised cases: a case's own description (its
// printer) turned into the letters, digits and underscores a test name may
// hold, so that the listed names say what each case is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

/// Letters and digits stay; a '-' before a digit reads "minus" and a '.'
/// between digits "p"; every other run of characters becomes one '_'.
/// caseName("ball (-0.5, 2)") == "ball_minus0p5_2".
inline std::string caseName(std::string const &description)
{
  auto digit = [&description](std::size_t i) {
    return i < description.size() && std::isdigit(static_cast<unsigned char>(description[i]));
  };
  std::string name;
  for (std::size_t i = 0; i < description.size(); ++i)
  {
    char const c = description[i];
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (c == '-' && digit(i + 1))
      name += name.empty() || name.back() == '_' ? "minus" : "_minus";
    else if (c == '.' && i > 0 && digit(i - 1) && digit(i + 1))
      name += 'p';
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_')
    name.pop_back();
  return name.empty() ? "case" : name;
}

/// Name generator for INSTANTIATE_TEST_SUITE_P: the case as gtest prints it.
struct PrintedName
{
  template <class T>
  std::string operator()(::testing::TestParamInfo<T> const &info) const
  {
    return caseName(::testing::PrintToString(info.param));
  }
};

} // namespace testsupport
