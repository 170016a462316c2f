#pragma once

#include <functional>

// Runs work on this thread and on threads - 1 more at once, and returns when every one
// has finished. The workers share their work through whatever work captures (a common
// index counter, say).
void RunWorkers(int threads, const std::function<void()> &work);
