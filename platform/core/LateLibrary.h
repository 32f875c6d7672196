#pragma once
// A shared library opened when it is first needed rather than at start, so that the libraries
// the first frame does not need (the network's, the mixer's and their own) load after it:
//
//   struct Curl { CURL* (*easyInit)() = nullptr; bool ok = false; };
//   void bindCurl(void* library, Curl& c) { c.ok = library && bindSymbol(library, "curl_easy_init", c.easyInit); }
//   const Curl& curl = openOnce<Curl>("libcurl.so.4", bindCurl);
//
// A file is opened once for the process, whichever thread asks first; later calls get the same
// table. `bind` is given a null library when the file cannot be opened, and says in the table
// whether it is usable.

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace plum {

/// Points `f` at the library's function `name`; false when the library has none.
template <class F>
bool bindSymbol(void* library, const char* name, F& f) {
  f = reinterpret_cast<F>(dlsym(library, name));
  return f != nullptr;
}

/// The table of `file`'s functions, opened and bound by `bind` on the first call for that file.
template <class Table>
const Table& openOnce(const std::string& file, void (*bind)(void* library, Table& table)) {
  static std::mutex lock;
  static std::map<std::string, Table> opened;
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] = opened.try_emplace(file);
  if (added) bind(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL), it->second);
  return it->second;
}

}  // namespace plum
