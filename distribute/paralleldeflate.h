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

// Prepares the entries of an archive on all cores ahead of libzip, which reads and
// compresses one entry after the other on one thread only. Each file gets a libzip
// source that hands over the file's data already read, with its CRC and sizes, and for
// a file to deflate the finished raw deflate data, so libzip only writes it. Files are
// read as soon as they are added, while the collection is still being walked, in
// archive order and a bounded number and amount of memory ahead of the one being
// written, which keeps the memory small however large the collection; a file larger
// than MaxBytes is read by libzip itself when its turn comes.
class ParallelDeflate
{
public:
    struct File {
        std::filesystem::path path;
        bool store = false; // already compressed: stored as it is
    };
    ParallelDeflate();
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // Adds the next file in the order of the archive's entries; returns its index.
    std::size_t add(File file);
    // Whether the index-th file is stored as it is rather than deflated.
    bool stores(std::size_t index);
    // The source of the index-th file; libzip owns it once added.
    zip_source_t *source(zip_t *archive, std::size_t index);

    // Files larger than this are left to libzip: they would cost their size in memory.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // Prepared data held ahead of libzip beyond the entry it writes.
    static constexpr qint64 AheadBytes = 96 * 1024 * 1024;
    // The CRC-32 of zip entries.
    static quint32 crc32(const QByteArray &data);
    // Raw deflate data (no zlib header) at zip's default level 6.
    static QByteArray deflate(const QByteArray &data);

private:
    struct Slot;
    struct Reader;
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command);
    static zip_int64_t forward(Reader &reader, void *data, zip_uint64_t length, zip_source_cmd_t command);
    // Queues every file up to the window behind the one libzip waits for. Holds m_mutex.
    void schedule();
    Slot &wait(std::size_t index);
    void release(Slot &slot);
    void prepare(Slot &slot, std::size_t index);

    // Slots are added by one thread and never move; the list itself is guarded by m_mutex.
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<QThreadPool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::size_t m_scheduled = 0;
    std::size_t m_wanted = 0; // the entry libzip waits for
    qint64 m_held = 0;        // bytes of prepared entries not yet written
    bool m_stopping = false;
};
