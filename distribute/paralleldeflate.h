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
// compresses one entry after the other on one thread only. Every file is read and
// deflated as soon as a worker is free after it is added, while the collection is still
// being walked; where
// deflating does not make it smaller it is stored as it is (as zip does), which the
// entry's compression method must say before libzip writes anything: stores() tells
// once the file is prepared. Each file gets a libzip source that hands over the data
// already read, with its CRC and sizes, and for a deflated file the finished raw
// deflate data, so libzip only writes it.
//
// Prepared data are held until libzip writes them, up to a bound; a file prepared
// beyond that keeps only its decision and is prepared again, a bounded amount ahead,
// when libzip's turn comes near it. A file larger than MaxBytes is never held: it is
// deflated once in pieces to decide, and libzip reads (and deflates) it itself.
class ParallelDeflate
{
public:
    struct File {
        std::filesystem::path path;
    };
    ParallelDeflate();
    ~ParallelDeflate();
    ParallelDeflate(const ParallelDeflate &) = delete;
    ParallelDeflate &operator=(const ParallelDeflate &) = delete;

    // Adds the next file in the order of the archive's entries; returns its index.
    std::size_t add(File file);
    // Waits at most timeoutMs for the index-th file to be prepared; true once it is.
    bool prepared(std::size_t index, int timeoutMs);
    // Whether the index-th file, once prepared, is stored as it is rather than deflated.
    bool stores(std::size_t index);
    // The source of the index-th file; libzip owns it once added.
    zip_source_t *source(zip_t *archive, std::size_t index);

    // Files larger than this are left to libzip: they would cost their size in memory.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // Prepared data held ahead of libzip beyond the entry it writes: 96 MB; tests make
    // it small to see files prepared again.
    static void setAheadBytes(qint64 bytes);
    // zip's own level; libzip would take the slowest.
    static constexpr int Level = 6;
    // The CRC-32 of zip entries.
    static quint32 crc32(const QByteArray &data);
    // Raw deflate data (no zlib header) at Level.
    static QByteArray deflate(const QByteArray &data);

private:
    struct Slot;
    struct Reader;
    static zip_int64_t callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command);
    static zip_int64_t forward(Reader &reader, void *data, zip_uint64_t length, zip_source_cmd_t command);
    // What each worker does until the object goes: prepares the files in order as they
    // are added, then those to be prepared again, and waits when there is nothing.
    void work();
    // The next file to prepare again for libzip, if memory allows; NoIndex when none.
    // Holds m_mutex.
    std::size_t nextAgain();
    Slot &wait(std::size_t index);
    void release(Slot &slot);
    void prepare(Slot &slot);
    void prepareAgain(Slot &slot);

    // Slots are added by one thread and never move; the list itself is guarded by m_mutex.
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<QThreadPool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::size_t m_next = 0;      // the next file to prepare
    std::size_t m_wanted = 0;    // the entry libzip waits for
    std::size_t m_againFrom = 0; // files below this need not be prepared again
    qint64 m_held = 0;             // bytes of prepared entries not yet written
    bool m_stopping = false;
};
