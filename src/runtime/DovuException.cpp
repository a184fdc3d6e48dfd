/*
 * Builds the exception text once, the message plus a line end, and keeps it in a string that
 * what() points into.
 */
#include "runtime/DovuException.h"

namespace dovu {

DovuException::DovuException(std::string const &message)
{
  d_message << message << std::endl;
  d_text = d_message.str();
}

// A stream cannot be copied, so the copy refills its own stream from the other's text.
DovuException::DovuException(DovuException const &other)
  : std::exception(other)
{
  d_message << other.d_text;
  d_text = other.d_text;
}

DovuException &DovuException::operator=(DovuException const &other)
{
  if (this != &other)
  {
    d_message.str(other.d_text);
    d_text = other.d_text;
  }
  return *this;
}

DovuException::~DovuException() = default;

const char *DovuException::what() const noexcept
{
  return d_text.c_str();
}

} // namespace dovu
