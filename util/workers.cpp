/*
 * Runs one callable on helper threads and the caller; counts below 2 start no helper.
 */
#include "util/workers.h"

#include <thread>
#include <vector>

void RunWorkers(int threads, const std::function<void()> &work)
{
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread &t : helpers)
        t.join();
}
