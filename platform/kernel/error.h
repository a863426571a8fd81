// Failures inside the kernel services. Each service works with Error and
// Result<T>; the C entry points turn them into the API's plain codes with
// ToCode, and nowhere else.
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "platform/types.h"

namespace platform::kernel {

enum class Error {
    fileNotFound,
    pathNotFound,
    tooManyOpenFiles,
    accessDenied,
    invalidHandle,
    notEnoughMemory,
    invalidDrive,
    noMoreFiles,
    sharingViolation,
    invalidParameter,
    bufferOverflow,
    noMoreSearchHandles,
    invalidName,
    semTimeout,
    invalidThreadId,
    notRegularFile,
    readFault,
    filenameExcedRange,
};

USHORT ToCode(Error error);

// Success (empty) or the reason for a failure, for operations without a value.
using Status = std::optional<Error>;
inline USHORT ToCode(Status status) { return status ? ToCode(*status) : USHORT{0}; }

// Maps an errno value of a path or open call; anything unexpected is
// reported as `fallback`.
Error FromErrno(int errnoValue, Error fallback);

// A value or the reason there is none.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(error) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    Error error() const {
        assert(!ok());
        return std::get<Error>(state_);
    }
    T& value() {
        assert(ok());
        return std::get<T>(state_);
    }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }

private:
    std::variant<T, Error> state_;
};

}  // namespace platform::kernel
