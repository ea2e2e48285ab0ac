/*
 * Wraps dlopen and dlsym so that a failure gives a null pointer and leaves its reason in error_.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace lumo {

SharedLibrary::SharedLibrary(const char* soname, Closing closing) {
  const int stays = closing == Closing::kStaysMapped ? RTLD_NODELETE : 0;
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | stays);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why ? why : soname;
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::Symbol(const char* name) {
  if (handle_ == nullptr) return nullptr;
  // Drops any older error, so that the dlerror() below speaks of this lookup.
  dlerror();
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) {
    const char* why = dlerror();
    error_ = why ? why : name;
  }
  return symbol;
}

}  // namespace lumo
