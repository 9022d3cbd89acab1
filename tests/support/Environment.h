#pragma once
// An environment variable set for a scope, such as a PATH that puts a
// stand-in program first.

#include <cstdlib>
#include <string>

namespace tarvik::testing_support {

// Sets name to value; at the end of the scope gives it back its old value,
// or unsets it where it had none.
class TEnvironment {
 public:
  TEnvironment(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TEnvironment() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

}  // namespace tarvik::testing_support
