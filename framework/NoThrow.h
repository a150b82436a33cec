#pragma once
// Nothing thrown passes a plug-in file's C boundary: each entry of a C function table runs its body through
// one of these and reports a failure through its result instead.

// The body's result, or `failure` when it threw.
template <typename F, typename R>
R Guarded(R failure, F&& body) {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename F>
void GuardedVoid(F&& body) {
  try {
    body();
  } catch (...) {
  }
}
