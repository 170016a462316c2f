#pragma once

#include <QByteArray>

#include <zip.h>

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;

// Deflates the files of an archive on all cores ahead of libzip, which compresses one
// entry after the other on one thread only. Each file gets a libzip source that hands
// over the finished raw deflate data with its CRC and sizes, so libzip writes it as it
// is. Files are compressed in archive order a bounded number ahead of the one being
// written, which keeps the memory small however large the collection.
class ParallelDeflate
{
public:
    // The files in the order their entries are added.
    explicit ParallelDeflate(std::vector<std::filesystem::path> files);
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // The source of the index-th file; libzip owns it once added.
    zip_source_t *source(zip_t *archive, std::size_t index);

    // Files larger than this are left to libzip: they would cost their size in memory.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // The CRC-32 of zip entries.
    static quint32 crc32(const QByteArray &data);
    // Raw deflate data (no zlib header) at zip's default level 6.
    static QByteArray deflate(const QByteArray &data);

private:
    struct Slot;
    struct Reader;
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command);
    // Starts compressing every file up to index + the window that is not started yet.
    void scheduleUpTo(std::size_t index);
    Slot &wait(std::size_t index);
    void release(std::size_t index);
    void compress(std::size_t index);

    std::vector<std::filesystem::path> m_files;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<QThreadPool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::size_t m_scheduled = 0;
};
