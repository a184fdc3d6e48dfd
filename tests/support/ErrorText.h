#pragma once
// What a call reports through std::runtime_error, for checking error texts.
#include <stdexcept>
#include <string>

namespace testsupport {

/// The text of the std::runtime_error that call() throws; empty when it
/// returns. Other exceptions pass through.
template <class Call>
std::string errorText(Call &&call)
{
  try
  {
    call();
  }
  catch (std::runtime_error const &e)
  {
    return e.what();
  }
  return std::string();
}

} // namespace testsupport
