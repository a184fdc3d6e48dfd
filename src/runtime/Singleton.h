#ifndef DOVU_RUNTIME_SINGLETON_H
#define DOVU_RUNTIME_SINGLETON_H

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace dovu {

/// The one process-wide instance of a library service.
///
/// Nothing frees the instance at the end of the process; `initialize`
/// replaces it (destroying the old one first), `install` hands over an
/// instance made elsewhere and `destroy` drops it again (tests use these two
/// to start from a known state). Not thread-safe: the agent is single-threaded.
///
///   Singleton<Clock>::initialize<RC3DClock>();      // a derived class as the service
///   Clock &clock = Singleton<Clock>::getInstance();
///
/// A reference taken from `getInstance` dangles once the instance is replaced
/// or destroyed.
template <class T>
class Singleton
{
public:
  Singleton() = delete;

  /// The instance; throws std::runtime_error when there is none.
  static T &getInstance()
  {
    if (!s_instance)
      throw std::runtime_error(std::string("A Singleton<") + typeid(T *).name() +
                               "> must be initialized before use. Call initialize first.");
    return *s_instance;
  }

  /// Destroys the current instance (if any), then constructs a new one of
  /// class D (T itself or a class derived from it) from the given arguments.
  template <class D = T, class... Args>
  static T &initialize(Args &&...args)
  {
    static_assert(std::is_base_of<T, D>::value, "the instance must be a T");
    destroy();
    s_instance = new D(std::forward<Args>(args)...);
    return *s_instance;
  }

  /// Takes ownership of an instance made by the caller, replacing (and
  /// destroying) the current one. A null pointer leaves no instance.
  static void install(std::unique_ptr<T> instance)
  {
    destroy();
    s_instance = instance.release();
  }

  /// Destroys the instance, if any; `getInstance` throws afterwards.
  static void destroy()
  {
    T *old = s_instance;
    s_instance = nullptr;
    delete old;
  }

  static bool exists() { return s_instance != nullptr; }

private:
  inline static T *s_instance = nullptr;
};

class WorldModel;
typedef Singleton<WorldModel> SWorldModel;

} // namespace dovu

#endif
