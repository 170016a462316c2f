#include "distribute/paralleldeflate.h"

#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How many files are compressed ahead of the one libzip writes.
constexpr std::size_t Window = 256;

const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

struct ParallelDeflate::Slot {
    bool started = false;
    bool done = false;
    int error = 0; // errno of a failed read
    QByteArray raw;
    quint32 crc = 0;
    qint64 size = 0;
    std::time_t mtime = 0;
};

// The state of one source: which file, and how far libzip has read.
struct ParallelDeflate::Reader {
    ParallelDeflate *owner;
    std::size_t index;
    qint64 offset = 0;
    zip_error_t error;
};

ParallelDeflate::ParallelDeflate(std::vector<std::filesystem::path> files)
    : m_files(std::move(files))
    , m_pool(std::make_unique<QThreadPool>())
{
    m_slots.reserve(m_files.size());
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_slots.push_back(std::make_unique<Slot>());
    m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

ParallelDeflate::~ParallelDeflate()
{
    m_pool->waitForDone();
}

quint32 ParallelDeflate::crc32(const QByteArray &data)
{
    const auto &table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray ParallelDeflate::deflate(const QByteArray &data)
{
    // Nothing still takes one empty final block.
    if (data.isEmpty())
        return QByteArray("\x03\x00", 2);
    // qCompress gives a 4-byte length, the 2-byte zlib header, the raw deflate data and
    // the 4-byte Adler-32; a zip entry holds only the raw data.
    const QByteArray zlib = qCompress(data, 6);
    if (zlib.size() < 10)
        return {};
    return zlib.mid(6, zlib.size() - 10);
}

namespace {

// The file's bytes and time, read by its name in the system's own form: a name that is
// no valid UTF-8 is still read under its own bytes. One open, one status, the reads:
// on a collection of small files these calls are the work. 0, or the errno.
int readWhole(const std::filesystem::path &path, QByteArray &bytes, std::time_t &mtime)
{
#ifdef Q_OS_WIN
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return EIO;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return ec.value();
    bytes.resize(qsizetype(size));
    in.read(bytes.data(), std::streamsize(size));
    if (in.gcount() != std::streamsize(size))
        return EIO;
    mtime = QFileInfo(QString::fromStdWString(path.native())).lastModified().toSecsSinceEpoch();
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
    bytes.resize(qsizetype(st.st_size));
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
    return 0;
#endif
}

} // namespace

void ParallelDeflate::compress(std::size_t index)
{
    Slot result;
    QByteArray data;
    errno = 0;
    result.error = readWhole(m_files[index], data, result.mtime);
    if (!result.error) {
        result.size = data.size();
        result.crc = crc32(data);
        result.raw = deflate(data);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Slot &slot = *m_slots[index];
    slot.error = result.error;
    slot.raw = std::move(result.raw);
    slot.crc = result.crc;
    slot.size = result.size;
    slot.mtime = result.mtime;
    slot.done = true;
    m_done.notify_all();
}

void ParallelDeflate::scheduleUpTo(std::size_t index)
{
    const std::size_t end = qMin(m_files.size(), index + Window);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (; m_scheduled < end; ++m_scheduled) {
        const std::size_t i = m_scheduled;
        m_slots[i]->started = true;
        m_pool->start([this, i] { compress(i); });
    }
}

ParallelDeflate::Slot &ParallelDeflate::wait(std::size_t index)
{
    scheduleUpTo(index);
    std::unique_lock<std::mutex> lock(m_mutex);
    Slot &slot = *m_slots[index];
    m_done.wait(lock, [&slot] { return slot.done; });
    return slot;
}

void ParallelDeflate::release(std::size_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_slots[index]->raw = QByteArray();
}

zip_source_t *ParallelDeflate::source(zip_t *archive, std::size_t index)
{
    auto *reader = new Reader{this, index, 0, {}};
    zip_error_init(&reader->error);
    zip_source_t *src = zip_source_function(archive, &ParallelDeflate::callback, reader);
    if (!src) {
        zip_error_fini(&reader->error);
        delete reader;
    }
    return src;
}

zip_int64_t ParallelDeflate::callback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *reader = static_cast<Reader *>(state);
    ParallelDeflate &self = *reader->owner;
    switch (command) {
    case ZIP_SOURCE_OPEN: {
        const Slot &slot = self.wait(reader->index);
        if (slot.error) {
            zip_error_set(&reader->error, ZIP_ER_READ, slot.error);
            return -1;
        }
        reader->offset = 0;
        return 0;
    }
    case ZIP_SOURCE_READ: {
        const Slot &slot = self.wait(reader->index);
        const qint64 left = slot.raw.size() - reader->offset;
        const qint64 n = qMin<qint64>(left, qint64(length));
        if (n > 0)
            std::memcpy(data, slot.raw.constData() + reader->offset, std::size_t(n));
        reader->offset += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        // Read once: the memory goes as soon as libzip has the entry.
        self.release(reader->index);
        return 0;
    case ZIP_SOURCE_STAT: {
        if (length < sizeof(zip_stat_t))
            return -1;
        const Slot &slot = self.wait(reader->index);
        if (slot.error) {
            zip_error_set(&reader->error, ZIP_ER_READ, slot.error);
            return -1;
        }
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(slot.size);
        st->comp_size = zip_uint64_t(slot.raw.size());
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = slot.crc;
        st->mtime = slot.mtime;
        st->encryption_method = ZIP_EM_NONE;
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
            | ZIP_STAT_ENCRYPTION_METHOD;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&reader->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&reader->error);
        delete reader;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&reader->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}
