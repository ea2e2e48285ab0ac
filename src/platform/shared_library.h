#pragma once
// A shared library opened at run time, on first use, instead of at the
// program's start: what only later work needs (the sound device's and the
// web access's libraries, with the dozens of libraries they pull in) costs
// nothing before the window shows.
//
// By default the library stays mapped for the program's life even once
// closed: a worker may still be inside it while the exit handlers run. A
// user that knows when nothing runs inside the library any more may have it
// unmapped when closed (kUnmaps), with the libraries it brought along that
// no one else uses (a library may mark itself never to be unloaded).
#include <string>

namespace lumo {

class SharedLibrary {
 public:
  enum class Closing { kStaysMapped, kUnmaps };

  // Opens the library `soname` ("libfoo.so.1") with all its symbols bound.
  explicit SharedLibrary(const char* soname, Closing closing = Closing::kStaysMapped);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  // Why the library or the last function could not be found.
  const std::string& error() const { return error_; }

  // Sets *function to the library's function `name`; false (and error())
  // when the library or the function is missing.
  template <typename Function>
  bool Load(const char* name, Function* function) {
    *function = reinterpret_cast<Function>(Symbol(name));
    return *function != nullptr;
  }

 private:
  void* Symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace lumo
