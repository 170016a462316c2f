#include "distribute/paralleldeflate.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include <libdeflate.h>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How many files ahead of the one libzip writes are prepared again; aheadBytes bounds the
// memory.
constexpr std::size_t Window = 1 << 14;
constexpr std::size_t NoIndex = std::size_t(-1);

qint64 aheadBytes = 96 * 1024 * 1024;

// One compressor per worker: libdeflate's are not shared between threads.
libdeflate_compressor *compressor()
{
    struct Owned {
        libdeflate_compressor *c = libdeflate_alloc_compressor(ParallelDeflate::Level);
        ~Owned() { libdeflate_free_compressor(c); }
    };
    thread_local Owned owned;
    return owned.c;
}

} // namespace

struct ParallelDeflate::Slot {
    File file;           // set before the slot is shared
    bool done = false;   // prepared: whether it is stored is known
    bool large = false;  // over MaxBytes: libzip reads it itself
    bool stored = false; // raw holds the file as it is
    bool held = false;   // raw holds the entry's data
    bool again = false;  // queued to be prepared again
    bool written = false;
    int error = 0;       // errno of a failed read
    QByteArray raw;
    qint64 packed = 0; // the entry's data, also once raw is let go
    quint32 crc = 0;
    qint64 size = 0;
    std::time_t mtime = 0;
};

// The state of one source: which file, and how far libzip has read.
struct ParallelDeflate::Reader {
    ParallelDeflate *owner;
    std::size_t index;
    Slot *slot;
    zip_t *archive;
    zip_uint64_t entry;
    bool methodSet = false;
    qint64 offset = 0;
    zip_error_t error;
    zip_source_t *file = nullptr; // libzip's own source for a large file
};

ParallelDeflate::ParallelDeflate()
    : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

ParallelDeflate::~ParallelDeflate()
{
    {
        // libzip stopped early (canceled, failed): what waits for room gives up.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_work.notify_all();
        m_done.notify_all();
    }
    m_pool->waitForDone();
}

void ParallelDeflate::setAheadBytes(qint64 bytes)
{
    aheadBytes = bytes;
}

std::size_t ParallelDeflate::add(File file)
{
    auto slot = std::make_unique<Slot>();
    slot->file = std::move(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots.push_back(std::move(slot));
    // The workers start with the first file and then take every file as it comes; a
    // worker is woken only when one waits (a wake is a system call, and there is one
    // file to add for every entry).
    if (m_slots.size() == 1) {
        for (int i = 0; i < m_pool->maxThreadCount(); ++i)
            m_pool->start([this] { work(); });
    } else if (m_idleWorkers > 0) {
        m_work.notify_one();
    }
    return m_slots.size() - 1;
}

quint32 ParallelDeflate::crc32(const QByteArray &data)
{
    return quint32(libdeflate_crc32(0, data.constData(), std::size_t(data.size())));
}

QByteArray ParallelDeflate::deflate(const QByteArray &data, qsizetype below)
{
    libdeflate_compressor *c = compressor();
    if (!c)
        return {};
    const std::size_t bound = libdeflate_deflate_compress_bound(c, std::size_t(data.size()));
    const std::size_t room = below < 0 ? bound : qMin(bound, std::size_t(qMax<qsizetype>(below - 1, 0)));
    QByteArray out(qsizetype(room), Qt::Uninitialized);
    // Nothing still takes one empty final block, which libdeflate writes too.
    const std::size_t n = libdeflate_deflate_compress(c, data.constData(), std::size_t(data.size()), out.data(), room);
    if (n == 0)
        return {};
    out.truncate(qsizetype(n));
    return out;
}

namespace {

// The file's size, time and bytes, read by its name in the system's own form: a name
// that is no valid UTF-8 is still read under its own bytes. A file larger than limit is
// not read. One open, one status, the reads: on a collection of small files these calls
// are the work. 0, or the errno.
int readWhole(const std::filesystem::path &path, qint64 limit, QByteArray &bytes, qint64 &size,
              std::time_t &mtime)
{
#ifdef Q_OS_WIN
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return EIO;
    std::error_code ec;
    size = qint64(std::filesystem::file_size(path, ec));
    if (ec)
        return ec.value();
    mtime = QFileInfo(QString::fromStdWString(path.native())).lastModified().toSecsSinceEpoch();
    if (size > limit)
        return 0;
    bytes.resize(qsizetype(size));
    in.read(bytes.data(), std::streamsize(size));
    if (in.gcount() != std::streamsize(size))
        return EIO;
    return 0;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno ? errno : EINVAL;
        ::close(fd);
        return code;
    }
    mtime = st.st_mtime;
    size = qint64(st.st_size);
    if (size > limit) {
        ::close(fd);
        return 0;
    }
    bytes.resize(qsizetype(size));
    qsizetype have = 0;
    while (have < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + have, std::size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
    }
    ::close(fd);
    // A file that shrank while it was read is taken as it now is.
    bytes.truncate(have);
    size = have;
    return 0;
#endif
}

// Whether deflating makes a file too large to hold smaller, judged on pieces deflated
// one by one (the whole stream, with the window running on, does at least as well in
// practice). 0, or the errno.
int deflatesSmaller(const std::filesystem::path &path, bool &smaller)
{
    constexpr qint64 Piece = 4 * 1024 * 1024;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return errno ? errno : EIO;
    qint64 plain = 0, packed = 0;
    QByteArray piece(Piece, Qt::Uninitialized);
    while (in) {
        in.read(piece.data(), Piece);
        const std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        plain += got;
        const QByteArray part = ParallelDeflate::deflate(piece.left(qsizetype(got)));
        packed += part.isEmpty() ? got : part.size();
    }
    if (in.bad())
        return EIO;
    smaller = packed < plain;
    return 0;
}

} // namespace

void ParallelDeflate::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // Every file once, in the order of the entries; then again those libzip comes near
        // whose data were let go.
        if (m_next < m_slots.size()) {
            Slot &slot = *m_slots[m_next++];
            lock.unlock();
            prepare(slot);
            lock.lock();
        } else if (const std::size_t index = nextAgain(); index != NoIndex) {
            Slot &slot = *m_slots[index];
            slot.again = true;
            lock.unlock();
            prepareAgain(slot);
            lock.lock();
        } else {
            ++m_idleWorkers;
            m_work.wait(lock);
            --m_idleWorkers;
        }
    }
}

void ParallelDeflate::prepare(Slot &slot)
{
    Slot result;
    QByteArray data;
    result.error = readWhole(slot.file.path, MaxBytes, data, result.size, result.mtime);
    if (!result.error) {
        if (result.size > MaxBytes) {
            result.large = true;
            bool smaller = false;
            result.error = deflatesSmaller(slot.file.path, smaller);
            result.stored = !smaller;
        } else {
            // Stored where deflating gains nothing, as zip does. libzip takes the CRC of
            // stored data itself as it writes them.
            QByteArray packed = deflate(data, data.size());
            if (!packed.isEmpty()) {
                result.crc = crc32(data);
                result.raw = std::move(packed);
            } else {
                result.stored = true;
                result.raw = std::move(data);
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    slot.error = result.error;
    slot.large = result.large;
    slot.stored = result.stored;
    slot.crc = result.crc;
    slot.size = result.size;
    slot.mtime = result.mtime;
    slot.packed = result.raw.size();
    // Beyond the memory allowed only the decision is kept; the data are made again
    // when libzip comes near.
    if (!slot.large && !slot.error && m_held + result.raw.size() <= aheadBytes) {
        slot.raw = std::move(result.raw);
        slot.held = true;
        m_held += slot.raw.size();
    }
    slot.done = true;
    if (m_libzipWaits)
        m_done.notify_all();
}

void ParallelDeflate::prepareAgain(Slot &slot)
{
    QByteArray data, raw;
    qint64 size = 0;
    std::time_t mtime = 0;
    quint32 crc = 0;
    // Read whole whatever its size now: the entry's method is set and this source
    // gives its data.
    const int error = readWhole(slot.file.path, std::numeric_limits<qint64>::max(), data, size, mtime);
    if (!error) {
        if (slot.stored) {
            raw = std::move(data);
        } else {
            crc = crc32(data);
            raw = deflate(data);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    slot.error = error;
    slot.size = size;
    slot.mtime = mtime;
    slot.crc = crc;
    slot.raw = std::move(raw);
    slot.packed = slot.raw.size();
    slot.held = !error;
    m_held += slot.raw.size();
    if (m_libzipWaits)
        m_done.notify_all();
}

std::size_t ParallelDeflate::nextAgain()
{
    const std::size_t end = qMin(m_slots.size(), m_wanted + Window);
    for (std::size_t index = m_againFrom; index < end; ++index) {
        const Slot &slot = *m_slots[index];
        if (!slot.done)
            return NoIndex;
        const bool needed = !slot.held && !slot.large && !slot.error && !slot.written;
        if (!needed || slot.again) {
            if (index == m_againFrom)
                ++m_againFrom;
            continue;
        }
        // In order, while memory allows; the one libzip waits for always.
        return index <= m_wanted || m_held < aheadBytes ? index : NoIndex;
    }
    return NoIndex;
}

ParallelDeflate::Slot *ParallelDeflate::wait(std::size_t index)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Slot &slot = *m_slots[index];
    if (index > m_wanted) {
        m_wanted = index;
        m_work.notify_all();
    }
    // libzip asks for the sizes once more after it has written the entry.
    auto ready = [&slot] { return slot.done && (slot.held || slot.large || slot.error || slot.written); };
    while (!ready()) {
        m_libzipWaits = true;
        const bool now = m_done.wait_for(lock, std::chrono::milliseconds(40), ready);
        m_libzipWaits = false;
        if (now || m_stopping)
            break;
        if (m_whileWaiting) {
            lock.unlock();
            const bool go = m_whileWaiting();
            lock.lock();
            if (!go)
                return nullptr;
        }
    }
    return ready() ? &slot : nullptr;
}

void ParallelDeflate::release(Slot &slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot.held)
        m_held -= slot.raw.size();
    slot.raw = QByteArray();
    slot.held = false;
    slot.written = true;
    // Room for files to be prepared again.
    m_work.notify_all();
}

zip_source_t *ParallelDeflate::source(zip_t *archive, std::size_t index, zip_uint64_t entry)
{
    Slot *slot = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        slot = m_slots[index].get();
    }
    auto *reader = new Reader{this, index, slot, archive, entry, false, 0, {}};
    zip_error_init(&reader->error);
    zip_source_t *src = zip_source_function(archive, &ParallelDeflate::callback, reader);
    if (!src) {
        zip_error_fini(&reader->error);
        delete reader;
    }
    return src;
}

namespace {

zip_source_t *fileSource(const std::filesystem::path &path, zip_error_t *error)
{
#ifdef Q_OS_WIN
    return zip_source_win32w_create(path.c_str(), 0, -1, error);
#else
    return zip_source_file_create(path.c_str(), 0, -1, error);
#endif
}

} // namespace

// A large file is passed on to libzip's own file source, made when it is first needed.
zip_int64_t ParallelDeflate::forward(Reader &reader, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    if (!reader.file && !(reader.file = fileSource(reader.slot->file.path, &reader.error)))
        return -1;
    zip_int64_t result = -1;
    switch (command) {
    case ZIP_SOURCE_OPEN:
        result = zip_source_open(reader.file);
        break;
    case ZIP_SOURCE_READ:
        result = zip_source_read(reader.file, data, length);
        break;
    case ZIP_SOURCE_CLOSE:
        result = zip_source_close(reader.file);
        break;
    case ZIP_SOURCE_STAT:
        result = zip_source_stat(reader.file, static_cast<zip_stat_t *>(data)) < 0 ? -1 : zip_int64_t(sizeof(zip_stat_t));
        break;
    default:
        zip_error_set(&reader.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
    if (result < 0) {
        zip_error_t *error = zip_source_error(reader.file);
        zip_error_set(&reader.error, zip_error_code_zip(error), zip_error_code_system(error));
    }
    return result;
}

zip_int64_t ParallelDeflate::callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *reader = static_cast<Reader *>(state);
    switch (command) {
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&reader->error, data, length);
    case ZIP_SOURCE_FREE:
        if (reader->file)
            zip_source_free(reader->file);
        zip_error_fini(&reader->error);
        delete reader;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_STAT:
        break;
    default:
        zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
    if (command == ZIP_SOURCE_STAT && length < sizeof(zip_stat_t))
        return -1;

    // The file's data, once a worker has it.
    const Slot *ready = reader->owner->wait(reader->index);
    if (!ready) {
        zip_error_set(&reader->error, ZIP_ER_CANCELLED, 0);
        return -1;
    }
    const Slot &slot = *ready;
    if (slot.error) {
        zip_error_set(&reader->error, ZIP_ER_READ, slot.error);
        return -1;
    }
    // libzip asks for the sizes before it looks at the entry's method, the first time
    // while it writes this entry: the method is set then, now that it is known.
    if (command == ZIP_SOURCE_STAT && !reader->methodSet) {
        reader->methodSet = true;
        if (zip_set_file_compression(reader->archive, reader->entry, slot.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     slot.stored ? 0 : Level)
            < 0) {
            zip_error_set(&reader->error, ZIP_ER_INTERNAL, 0);
            return -1;
        }
    }
    if (slot.large)
        return forward(*reader, data, length, command);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        reader->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = qMin<qint64>(slot.raw.size() - reader->offset, qint64(length));
        if (n > 0)
            std::memcpy(data, slot.raw.constData() + reader->offset, std::size_t(n));
        reader->offset += qMax<qint64>(n, 0);
        return qMax<qint64>(n, 0);
    }
    case ZIP_SOURCE_CLOSE:
        // Read once: the memory goes as soon as libzip has the entry.
        reader->owner->release(*reader->slot);
        return 0;
    default: { // ZIP_SOURCE_STAT
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(slot.size);
        st->comp_size = zip_uint64_t(slot.packed);
        st->comp_method = slot.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        st->mtime = slot.mtime;
        st->encryption_method = ZIP_EM_NONE;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME
            | ZIP_STAT_ENCRYPTION_METHOD;
        if (!slot.stored) {
            st->crc = slot.crc;
            st->valid |= ZIP_STAT_CRC;
        }
        return sizeof(zip_stat_t);
    }
    }
}
