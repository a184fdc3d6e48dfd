#ifndef DOVU_PARSER_REFABLE_H
#define DOVU_PARSER_REFABLE_H

namespace dovu {

/// Base of every object shared through rf<T>: the reference count lives in
/// the object itself. Derive from it as the first base. It has no virtual
/// operations, so plain records keep the count as their first field.
///
/// The count is a plain int: the agent is single-threaded.
class RefAble
{
public:
  RefAble() : d_refCount(0) {}

  // A copy is a new object: nothing holds it yet.
  RefAble(RefAble const &) : d_refCount(0) {}
  RefAble &operator=(RefAble const &) { return *this; }

  /// Number of rf handles holding this object (0 right after construction).
  int getRefCount() const { return d_refCount; }

  // Used by rf<T> only.
  void addRef() { ++d_refCount; }
  /// Drops one reference; true when none is left.
  bool dropRef() { return --d_refCount == 0; }

private:
  int d_refCount;
};

} // namespace dovu

#endif
