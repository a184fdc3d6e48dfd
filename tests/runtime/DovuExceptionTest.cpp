/*
 * Pins what DovuException's what() returns: the message followed by exactly one newline, including
 * for an empty or multi-line message. The tests also check that the returned pointer stays the
 * same across calls, that copies and assignment carry the text, that the class is catchable as
 * std::exception, and that a handler catching a thrown pointer becomes its owner.
 */
#include "runtime/DovuException.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using dovu::DovuException;

TEST(DovuException, WhatIsTheMessageAndOneLineEnd)
{
  struct Case
  {
    std::string message;
    std::string what;
  };
  Case const cases[] = {
      {"abc", "abc\n"},
      {"", "\n"},
      {"two\nlines", "two\nlines\n"},
  };
  for (auto const &c : cases)
    EXPECT_EQ(c.what, DovuException(c.message).what()) << c.message;
}

TEST(DovuException, WhatStaysValidWhileTheObjectLives)
{
  DovuException e("stable");
  const char *first = e.what();
  const char *second = e.what();
  EXPECT_EQ(first, second);
  EXPECT_STREQ("stable\n", first);
}

TEST(DovuException, ThrownByPointerIsCaughtAndFreedByTheHandler)
{
  std::string seen;
  try
  {
    throw new DovuException("parser error");
  }
  catch (DovuException *e)
  {
    // The throw allocated the exception with new, so the handler must delete it. The unique_ptr
    // does that even if a later line throws.
    std::unique_ptr<DovuException> owned(e);
    seen = e->what();
  }
  EXPECT_EQ("parser error\n", seen);
}

TEST(DovuException, CopiesCarryTheTextAndIsAStdException)
{
  DovuException original("copied");
  DovuException copy(original);
  DovuException assigned("other");
  assigned = original;
  EXPECT_STREQ("copied\n", copy.what());
  EXPECT_STREQ("copied\n", assigned.what());
  try
  {
    throw DovuException("by value");
  }
  catch (std::exception const &e)
  {
    EXPECT_STREQ("by value\n", e.what());
  }
}

} // namespace
