#pragma once
// Exceptions with a message, and message formatting.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The silent abort: it ends an operation and reaches the application without a message.
// Made without memory (its text is shared with one made at start-up), so that an operation
// that ends with it still ends so when memory has run out.
class EAbort : public Exception {
 public:
  EAbort() : Exception(Text()) {}
  // The one made at start-up.
  static const Exception& Text();
};

// Range errors of the string lists: "List index out of bounds (%d)".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

// Range errors of the object list: "List index out of bounds (%d)".
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// An operation the object's state does not allow (the scroll bars' range error).
class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};

// The platform's assertion failure: "Assertion failure".
class EAssertionFailed : public Exception {
 public:
  using Exception::Exception;
};

// The platform's file errors: opening, reading or writing failed.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};
class EWriteError : public Exception {
 public:
  using Exception::Exception;
};

// The platform's out-of-memory error: "Out of memory". An allocation that fails (a
// std::bad_alloc) reaches the user as this error.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory();
};

// Message texts of the platform.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SScrollBarRange = "Scrollbar property out of range";
inline constexpr const char* SAssertionFailed = "Assertion failure";
inline constexpr const char* SOutOfMemory = "Out of memory";
// Shown for an exception of the language's library (whose own text is a type name or an
// internal detail, nothing for a user to read).
inline constexpr const char* SInternalError =
    "The operation could not be completed because of an internal error.";

// printf-style formatting of a message with one integer argument, e.g. SListIndexError.
std::string FormatInt(const char* format, int value);

// File errors of the string lists: a file that cannot be created for writing, and a read
// that failed after the file was opened.
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public Exception {
 public:
  using Exception::Exception;
};
