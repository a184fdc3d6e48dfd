#ifndef DOVU_PARSER_RF_H
#define DOVU_PARSER_RF_H

#include "parser/RefAble.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

// Always-on assertion: our own programming errors abort even in a build with
// NDEBUG. Reports like the C library's assert does.
#define DOVU_ASSERT(expr)                                                      \
  ((expr) ? static_cast<void>(0)                                               \
          : ::dovu::assertionFailed(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__))

namespace dovu {

[[noreturn]] inline void assertionFailed(char const *expr, char const *file,
                                         unsigned line, char const *function)
{
  std::fprintf(stderr, "%s:%u: %s: Assertion `%s' failed.\n", file, line, function, expr);
  std::fflush(stderr);
  std::abort();
}

/// Intrusive reference-counting handle. T derives from RefAble. While a
/// handle holds an object it accounts for one unit of the object's count;
/// the object is deleted (through T's destructor) when the last handle lets
/// go of it. Handles are created from objects made with new.
template <class T>
class rf
{
public:
  typedef T element_type;

  rf() : d_obj(nullptr) {}

  rf(T *obj) : d_obj(obj)
  {
    if (d_obj)
      d_obj->addRef();
  }

  rf(rf const &other) : d_obj(other.d_obj)
  {
    if (d_obj)
      d_obj->addRef();
  }

  /// From a handle of a derived class: shares the object.
  template <class U, class = typename std::enable_if<std::is_convertible<U *, T *>::value>::type>
  rf(rf<U> const &other) : d_obj(other.get())
  {
    if (d_obj)
      d_obj->addRef();
  }

  ~rf() { release(); }

  /// Takes the new reference before dropping the old one, so assigning a
  /// handle of the same object (or itself) never deletes it.
  rf &operator=(rf const &other)
  {
    T *obj = other.d_obj;
    if (obj)
      obj->addRef();
    release();
    d_obj = obj;
    return *this;
  }

  template <class U, class = typename std::enable_if<std::is_convertible<U *, T *>::value>::type>
  rf &operator=(rf<U> const &other)
  {
    return *this = rf(other);
  }

  /// Lets go of the object (deleting it if this was its last handle);
  /// the handle is empty afterwards.
  void release()
  {
    T *obj = d_obj;
    d_obj = nullptr;
    if (obj && obj->dropRef())
      delete obj;
  }

  T *operator->()
  {
    DOVU_ASSERT(d_obj);
    return d_obj;
  }

  T const *operator->() const
  {
    DOVU_ASSERT(d_obj);
    return d_obj;
  }

  T &operator*() const
  {
    DOVU_ASSERT(d_obj);
    return *d_obj;
  }

  /// The object held, or null. Never delete it.
  T *get() const { return d_obj; }

  /// True exactly when the handle holds an object.
  explicit operator bool() const { return d_obj != nullptr; }

private:
  T *d_obj;
};

template <class T, class U>
bool operator==(rf<T> const &a, rf<U> const &b) { return a.get() == b.get(); }
template <class T, class U>
bool operator!=(rf<T> const &a, rf<U> const &b) { return a.get() != b.get(); }
template <class T, class U>
bool operator<(rf<T> const &a, rf<U> const &b) { return a.get() < b.get(); }

/// Downcast with a type test: a handle to the same object when it is a T,
/// an empty handle otherwise (or when `from` is empty).
template <class T, class U>
rf<T> rf_cast(rf<U> const &from)
{
  return rf<T>(dynamic_cast<T *>(from.get()));
}

/// Downcast without a test, for handles whose class is known (every node of
/// a message tree is a Predicate).
template <class T, class U>
rf<T> rf_static_cast(rf<U> const &from)
{
  return rf<T>(static_cast<T *>(from.get()));
}

} // namespace dovu

#endif
