/*
 * Checks the intrusive reference count that RefAble keeps and rf handles change. Copying or
 * assigning a handle adds one, release and reassignment subtract one, and the last handle to let
 * go deletes the object. Probe counts its own destructions so each test can see the exact moment
 * of deletion. Further cases cover self-assignment, base and derived handles, rf_cast, copying a
 * counted object, and dereferencing an empty handle.
 */
#include "parser/rf.h"

#include <gtest/gtest.h>

using dovu::rf;
using dovu::RefAble;

namespace {

// Counts destructions so the tests see exactly when an object goes.
struct Probe : public RefAble
{
  explicit Probe(int *deaths) : d_deaths(deaths) {}
  virtual ~Probe() { ++*d_deaths; }
  int *d_deaths;
};

struct DerivedProbe : public Probe
{
  using Probe::Probe;
};

struct OtherProbe : public Probe
{
  using Probe::Probe;
};

TEST(RefTest, CountFollowsHandlesAndLastReleaseDeletes)
{
  int deaths = 0;
  Probe *raw = new Probe(&deaths);
  EXPECT_EQ(0, raw->getRefCount());
  {
    rf<Probe> a(raw);
    EXPECT_EQ(1, raw->getRefCount());
    rf<Probe> b(a);
    EXPECT_EQ(2, raw->getRefCount());
    rf<Probe> c;
    c = b;
    EXPECT_EQ(3, raw->getRefCount());
    b.release();
    EXPECT_FALSE(b);
    EXPECT_EQ(2, raw->getRefCount());
    b.release(); // releasing an empty handle does nothing
    EXPECT_EQ(2, raw->getRefCount());
    c.release();
    // Only a is left, so nothing is deleted until a leaves the scope.
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(1, raw->getRefCount());
  }
  EXPECT_EQ(1, deaths);
}

TEST(RefTest, AssigningTheSameObjectKeepsItAlive)
{
  int deaths = 0;
  rf<Probe> a(new Probe(&deaths));
  Probe *raw = a.get();

  rf<Probe> &alias = a;
  // Assigning a handle to itself must not drop the count to zero and delete the object before the
  // count is added back.
  a = alias;
  EXPECT_EQ(0, deaths);
  EXPECT_EQ(1, raw->getRefCount());
  EXPECT_EQ(raw, a.get());

  // Another handle of the same object, assigned into the last other holder.
  rf<Probe> b(a);
  a.release();
  // A fresh handle made from the raw pointer replaces the same object's only other holder. The
  // object must survive, and the count ends at 1 with b as its only holder.
  b = rf<Probe>(raw);
  EXPECT_EQ(0, deaths);
  EXPECT_EQ(1, raw->getRefCount());
}

TEST(RefTest, AssignmentReleasesTheOldObject)
{
  int deaths = 0;
  rf<Probe> a(new Probe(&deaths));
  a = rf<Probe>(new Probe(&deaths));
  EXPECT_EQ(1, deaths);
  EXPECT_EQ(1, a->getRefCount());
  a = rf<Probe>();
  EXPECT_EQ(2, deaths);
  EXPECT_FALSE(a);
}

TEST(RefTest, DerivedHandlesShareTheObject)
{
  int deaths = 0;
  rf<DerivedProbe> derived(new DerivedProbe(&deaths));
  rf<Probe> base(derived);
  EXPECT_EQ(2, derived->getRefCount());
  EXPECT_TRUE(base == derived);

  // rf_cast yields a derived-type handle that shares the same object and adds one to the count.
  rf<DerivedProbe> back = dovu::rf_cast<DerivedProbe>(base);
  EXPECT_EQ(derived.get(), back.get());
  EXPECT_EQ(3, derived->getRefCount());

  // Not of that class, or empty: an empty handle, and the count untouched.
  EXPECT_FALSE(dovu::rf_cast<OtherProbe>(base));
  EXPECT_FALSE(dovu::rf_cast<DerivedProbe>(rf<Probe>()));
  EXPECT_EQ(3, derived->getRefCount());

  derived.release();
  back.release();
  EXPECT_EQ(0, deaths);
  base.release(); // deleted through the virtual destructor
  EXPECT_EQ(1, deaths);
}

TEST(RefTest, CopyOfACountedObjectStartsUnheld)
{
  int deaths = 0;
  rf<Probe> a(new Probe(&deaths));
  // Copying the object, not the handle, must not copy the count: the copy starts at 0 and the
  // original keeps 1.
  Probe copy(*a);
  EXPECT_EQ(0, copy.getRefCount());
  EXPECT_EQ(1, a->getRefCount());
}

TEST(RefDeathTest, DereferencingAnEmptyHandleAborts)
{
  rf<Probe> empty;
  rf<Probe> const constEmpty;
  // The const and non-const arrow operators and operator* all assert that the handle is not empty.
  EXPECT_DEATH(empty->getRefCount(), "operator->.*Probe.*Assertion `d_obj' failed");
  EXPECT_DEATH(constEmpty->getRefCount(), "operator->.*Probe.*Assertion `d_obj' failed");
  EXPECT_DEATH((*empty).getRefCount(), "operator\\*.*Probe.*Assertion `d_obj' failed");
}

} // namespace
