#pragma once
// The coroutine types under their standard names. The web compiler's library (libc++ 13) still
// keeps them in <experimental/coroutine>, in std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
