#pragma once
// The fuzz targets take in bytes as the server connection does: fed to the
// parser up to the character that completes a message (a newline closes an
// unfinished one), a parser error dropped, and whatever the parser's stack
// then holds read as the message.

#include "parser/PortableParser.h"
#include "runtime/DovuException.h"

#include <cstddef>

inline dovu::rf<dovu::Predicate> parseLikeReceiver(char const *data, std::size_t size)
{
  dovu::PortableParser parser;
  parser.reset();
  try
  {
    bool done = false;
    for (std::size_t i = 0; i < size && !done; ++i)
      done = parser.feed(data[i]);
    if (!done)
      parser.feed('\n');
  }
  catch (dovu::DovuException *e)
  {
    delete e;
  }
  return parser.getTop();
}
