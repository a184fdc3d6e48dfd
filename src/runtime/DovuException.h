#ifndef DOVU_RUNTIME_DOVUEXCEPTION_H
#define DOVU_RUNTIME_DOVUEXCEPTION_H

#include <exception>
#include <sstream>
#include <string>

namespace dovu {

/// The library's own exception: a message followed by one line end.
///
/// The message parser and the receiver throw it as a pointer to an object
/// made with new:
///
///   throw new DovuException("parser error ...");
///
/// so whoever catches it owns it and must free it, on every path:
///
///   catch (DovuException *e) {
///     std::unique_ptr<DovuException> owned(e);
///     std::cerr << e->what();
///   }
///
/// A catch-all handler (`catch (...)`) that may see one must catch
/// `DovuException *` before it, or the object leaks. The class is also
/// copyable, so throwing it by value works where that is simpler.
class DovuException : public std::exception
{
public:
  explicit DovuException(std::string const &message);
  DovuException(DovuException const &other);
  DovuException &operator=(DovuException const &other);
  virtual ~DovuException();

  /// The message and its line end; valid as long as this object lives.
  virtual const char *what() const noexcept override;

private:
  std::ostringstream d_message;
  std::string d_text; // what() points into this
};

} // namespace dovu

#endif
