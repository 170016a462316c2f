#pragma once

#include <QByteArray>

#include <zip.h>

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThreadPool;

// Prepares the entries of an archive on all cores ahead of libzip, which reads and
// compresses one entry after the other on one thread only. Every file is read and
// deflated as soon as a worker is free after it is added, while the collection is still
// being walked and while libzip writes the entries before it. Where deflating does not
// make a file smaller it is stored as it is (as zip does): the source tells libzip the
// entry's method when libzip first asks for the entry's sizes, which is before libzip
// looks at the method, so the archive can be written while later files are still being
// prepared. Each file gets a libzip source that hands over the data already read, with
// its CRC and sizes, and for a deflated file the finished raw deflate data, so libzip only
// writes it.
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
    // The source of the index-th file, for the archive's entry number entry (the one
    // zip_file_add gives it next); libzip owns it once added.
    zip_source_t *source(zip_t *archive, std::size_t index, zip_uint64_t entry);
    // Called about every 40 ms while libzip waits for a file still being prepared, so
    // that a progress window stays alive; false cancels the archive.
    void setWhileWaiting(std::function<bool()> keepGoing) { m_whileWaiting = std::move(keepGoing); }

    // Files larger than this are left to libzip: they would cost their size in memory.
    static constexpr qint64 MaxBytes = 32 * 1024 * 1024;
    // Prepared data held ahead of libzip beyond the entry it writes: 96 MB; tests make
    // it small to see files prepared again.
    static void setAheadBytes(qint64 bytes);
    // zip's own level; libzip would take the slowest.
    static constexpr int Level = 6;
    // The CRC-32 of zip entries.
    static quint32 crc32(const QByteArray &data);
    // Raw deflate data (no zlib header) at Level; empty when they would not be shorter
    // than below bytes.
    static QByteArray deflate(const QByteArray &data, qsizetype below = -1);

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
    // The index-th slot once it can be handed to libzip; nullptr when canceled.
    Slot *wait(std::size_t index);
    void release(Slot &slot);
    void prepare(Slot &slot);
    void prepareAgain(Slot &slot);

    // Slots are added by one thread and never move; the list itself is guarded by m_mutex.
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<QThreadPool> m_pool;
    std::mutex m_mutex;
    std::condition_variable m_work; // workers wait here for files, and for room
    std::condition_variable m_done; // libzip's thread waits here for a file
    int m_idleWorkers = 0;
    bool m_libzipWaits = false;
    std::function<bool()> m_whileWaiting;
    std::size_t m_next = 0;      // the next file to prepare
    std::size_t m_wanted = 0;    // the entry libzip waits for
    std::size_t m_againFrom = 0; // files below this need not be prepared again
    qint64 m_held = 0;             // bytes of prepared entries not yet written
    bool m_stopping = false;
};
