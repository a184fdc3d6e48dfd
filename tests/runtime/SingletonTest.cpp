/*
 * Pins Singleton<T>, which holds one instance per type. initialize builds it, optionally as a
 * derived type with forwarded arguments. install swaps in a caller's object, destroy deletes it,
 * and getInstance throws std::runtime_error naming the pointer type when none exists. Service logs
 * each construction and destruction so the order of replacement is visible. The fixture destroys
 * Service's instance before and after each test because singleton state outlives a single test.
 */
#include "runtime/Singleton.h"

#include "localisation/Localizer.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A service with a derived implementation, counting lives so the tests can
// see when the singleton destroys an instance.
struct Service
{
  static std::vector<std::string> &log()
  {
    // A function-local static exists from its first use and is shared by every Service across
    // tests. SetUp clears it.
    static std::vector<std::string> events;
    return events;
  }
  explicit Service(std::string name = "base") : name(name) { log().push_back("make " + name); }
  // The virtual destructor lets the singleton delete a DerivedService through a Service pointer,
  // logging the derived drop before the base one.
  virtual ~Service() { log().push_back("drop " + name); }
  virtual std::string kind() const { return "base"; }
  std::string name;
};

struct DerivedService : Service
{
  DerivedService(std::string name, int n) : Service(name), n(n) {}
  ~DerivedService() override { log().push_back("drop derived " + name); }
  std::string kind() const override { return "derived"; }
  int n;
};

// An empty type, used only to show that each type gets its own instance.
struct Other
{
};

class SingletonTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Destroys before clearing, so a leftover instance's "drop" never lands in this test's log.
    dovu::Singleton<Service>::destroy();
    Service::log().clear();
  }
  void TearDown() override { dovu::Singleton<Service>::destroy(); }
};

TEST_F(SingletonTest, MissingInstanceThrowsWithMangledPointerTypeName)
{
  EXPECT_FALSE(dovu::Singleton<Service>::exists());
  // The expected text is built from typeid, so it matches however the platform spells the name.
  EXPECT_EQ(std::string("A Singleton<") + typeid(Service *).name() +
                "> must be initialized before use. Call initialize first.",
            testsupport::errorText([] { dovu::Singleton<Service>::getInstance(); }));
}

TEST(SingletonText, NamesTheLibraryTypesAsThePlatformSpellsThem)
{
  struct Case
  {
    std::string text;
    std::string expected;
  };
  auto text = [](auto get) { return testsupport::errorText(get); };
  // Other tests of this program may have left instances behind.
  dovu::Singleton<dovu::Clock>::destroy();
  dovu::Singleton<dovu::Localizer>::destroy();
  dovu::Singleton<dovu::Cochlea>::destroy();
  // Each text is computed when the array is built, after the destroys above.
  Case cases[] = {
      {text([] { dovu::Singleton<dovu::Clock>::getInstance(); }),
       "A Singleton<PN4dovu5ClockE> must be initialized before use. Call initialize first."},
      {text([] { dovu::Singleton<dovu::Localizer>::getInstance(); }),
       "A Singleton<PN4dovu9LocalizerE> must be initialized before use. Call initialize first."},
      {text([] { dovu::Singleton<dovu::Cochlea>::getInstance(); }),
       "A Singleton<PN4dovu7CochleaE> must be initialized before use. Call initialize first."},
  };
  for (auto const &c : cases)
    EXPECT_EQ(c.expected, c.text);
}

TEST_F(SingletonTest, InitializeMakesTheInstanceAndGetInstanceReturnsIt)
{
  // initialize forwards its arguments to the constructor and returns a reference to the stored
  // instance.
  Service &made = dovu::Singleton<Service>::initialize("first");
  EXPECT_TRUE(dovu::Singleton<Service>::exists());
  EXPECT_EQ(&made, &dovu::Singleton<Service>::getInstance());
  EXPECT_EQ("first", dovu::Singleton<Service>::getInstance().name);
}

TEST_F(SingletonTest, InitializeDestroysTheOldInstanceBeforeMakingTheNewOne)
{
  dovu::Singleton<Service>::initialize("old");
  dovu::Singleton<Service>::initialize<DerivedService>("new", 7);
  // The old instance is dropped before the new one is made, so two instances never exist together.
  std::vector<std::string> expected = {"make old", "drop old", "make new"};
  EXPECT_EQ(expected, Service::log());
  Service &s = dovu::Singleton<Service>::getInstance();
  EXPECT_EQ("derived", s.kind());
  EXPECT_EQ(7, static_cast<DerivedService &>(s).n);
}

TEST_F(SingletonTest, DerivedInstanceIsDestroyedThroughItsVirtualDestructor)
{
  dovu::Singleton<Service>::initialize<DerivedService>("d", 1);
  dovu::Singleton<Service>::destroy();
  std::vector<std::string> expected = {"make d", "drop derived d", "drop d"};
  EXPECT_EQ(expected, Service::log());
  EXPECT_FALSE(dovu::Singleton<Service>::exists());
  EXPECT_THROW(dovu::Singleton<Service>::getInstance(), std::runtime_error);
}

TEST_F(SingletonTest, InstallReplacesAndNullLeavesNone)
{
  dovu::Singleton<Service>::initialize("a");
  auto mine = std::make_unique<Service>("b");
  Service *raw = mine.get();
  dovu::Singleton<Service>::install(std::move(mine));
  EXPECT_EQ(raw, &dovu::Singleton<Service>::getInstance());
  // Unlike initialize, install receives an object the caller already made. The log therefore shows
  // "make b" before "drop a".
  EXPECT_EQ((std::vector<std::string>{"make a", "make b", "drop a"}), Service::log());
  // Installing null leaves no instance, so exists turns false.
  dovu::Singleton<Service>::install(nullptr);
  EXPECT_FALSE(dovu::Singleton<Service>::exists());
}

TEST_F(SingletonTest, EachTypeHasItsOwnInstance)
{
  // With no arguments, Service gets its default name "base".
  dovu::Singleton<Service>::initialize();
  EXPECT_FALSE(dovu::Singleton<Other>::exists());
  EXPECT_THROW(dovu::Singleton<Other>::getInstance(), std::runtime_error);
}

} // namespace
